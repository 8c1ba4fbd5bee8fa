#!/usr/bin/env bash
# Renders the program's icon, app/icons/refval.svg, into the PNG pictures of
# the MAINICON resource, and into the Windows icon refval.ico. Needs
# rsvg-convert (Debian's librsvg2-bin), ImageMagick and python3.
set -euo pipefail
icons=$(cd "$(dirname "${BASH_SOURCE[0]}")/../app/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/refval.svg" -o "$icons/MAINICON-$size.png"
done
# The Windows icon resource holds every size in one file.
convert $(for size in 16 24 32 48 64 128 256; do echo "$icons/MAINICON-$size.png"; done) \
    "$icons/refval.ico"
python3 "$(dirname "${BASH_SOURCE[0]}")/ico-large-as-png.py" "$icons/refval.ico" "$icons"
# The page's icons (app/web/RefVal.webmanifest): 192 and 512 pixels, and a
# maskable one whose picture keeps inside the circle every launcher keeps.
for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" "$icons/refval.svg" -o "$icons/refval-$size.png"
done
rsvg-convert -w 360 -h 360 "$icons/refval.svg" -o "$icons/maskable-inner.png"
convert -size 512x512 xc:'#2a63b8' "$icons/maskable-inner.png" -gravity center -composite \
    "$icons/refval-maskable-512.png"
rm "$icons/maskable-inner.png"
