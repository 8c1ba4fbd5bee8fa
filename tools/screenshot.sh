#!/usr/bin/env bash
# Makes docs/window.png, the README's picture of the window: builds the
# program, opens it on a display of its own, computes 7 and 9, and takes the
# window with its frame.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages "${RUN_PACKAGES[@]}" xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick

cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" --target refval

"$top/tools/with-x-server" bash -c '
    set -euo pipefail
    "$1" & pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Передача по ссылке и значению\$" | head -n 1)
    xdotool windowactivate --sync "$window"
    sleep 0.3
    xdotool type --delay 30 "7"
    xdotool key Tab
    xdotool type --delay 30 "9"
    xdotool key Tab Tab Tab space
    sleep 0.5
    import -frame -window "$window" "$2"
    kill "$pid"
' screenshot "$top/build/release/app/refval" "$top/docs/window.png"
echo "wrote docs/window.png"
