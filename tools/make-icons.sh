#!/usr/bin/env bash
# make-icons.sh [FOLDER]
#
# Renders the program's icon, app/icons/refval.svg, into the PNG pictures of
# the MAINICON resource, the Windows icon refval.ico, the page's icons and the
# installer's pictures, in FOLDER (unless given: app/icons, and app/windows for
# the installer's). Installs what it needs and lacks: rsvg-convert
# (librsvg2-bin), ImageMagick and python3.
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$tools/packages.sh"
ensure_packages librsvg2-bin imagemagick python3
svg=$tools/../app/icons/refval.svg
icons=$(cd "${1:-$tools/../app/icons}" && pwd)
installer=$(cd "${1:-$tools/../app/windows}" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/MAINICON-$size.png"
done
# The Windows icon resource holds every size in one file.
convert $(for size in 16 24 32 48 64 128 256; do echo "$icons/MAINICON-$size.png"; done) \
    "$icons/refval.ico"
python3 "$tools/ico-large-as-png.py" "$icons/refval.ico" "$icons"
# The page's icons (app/web/RefVal.webmanifest): 192 and 512 pixels, and a
# maskable one whose picture keeps inside the circle every launcher keeps.
for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/refval-$size.png"
done
rsvg-convert -w 360 -h 360 "$svg" -o "$icons/maskable-inner.png"
convert -size 512x512 xc:'#2a63b8' "$icons/maskable-inner.png" -gravity center -composite \
    "$icons/refval-maskable-512.png"
rm "$icons/maskable-inner.png"
# The installer's pictures: the icon on the finish page's side and in the
# pages' header, on the pages' white, as 24-bit bitmaps that NSIS takes.
convert -size 164x314 xc:white "$icons/MAINICON-128.png" -geometry +18+48 -composite \
    -type truecolor BMP3:"$installer/installer-side.bmp"
convert -size 150x57 xc:white "$icons/MAINICON-48.png" -geometry +96+4 -composite \
    -type truecolor BMP3:"$installer/installer-header.bmp"
