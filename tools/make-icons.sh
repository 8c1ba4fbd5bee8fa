#!/usr/bin/env bash
# Renders the program's icon, app/icons/refval.svg, into the PNG pictures of
# the MAINICON resource. Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
icons=$(cd "$(dirname "${BASH_SOURCE[0]}")/../app/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/refval.svg" -o "$icons/MAINICON-$size.png"
done
