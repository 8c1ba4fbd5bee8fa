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
