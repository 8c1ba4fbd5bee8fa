#!/usr/bin/env bash
# screenshot.sh [PROGRAM [PNG]]
#
# Makes docs/window.png (or PNG), the README's picture of the window: builds
# the program (unless given one), opens it on a display of its own, computes
# 7 and 9, and takes the window with its frame.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages "${RUN_PACKAGES[@]}" xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick

program=${1:-}
picture=${2:-$top/docs/window.png}
if [[ -z $program ]]; then
    cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF >/dev/null
    cmake --build "$top/build/release" -j "${JOBS:-$(nproc)}" --target refval
    program=$top/build/release/app/refval
fi

"$top/tools/with-x-server" bash -c '
    set -euo pipefail
    "$1" & pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Передача по ссылке и значению\$" | head -n 1)
    [[ -n $window ]] || { echo "screenshot.sh: the window did not appear within 10 s" >&2; exit 1; }
    timeout 5 xdotool windowactivate --sync "$window"
    # The program gives its window its icon just after showing it; the
    # title bar shows the window manager'"'"'s stand-in until then.
    for _ in $(seq 50); do
        xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q "=" && break
        sleep 0.1
    done
    sleep 0.3
    xdotool type --delay 30 "7"
    xdotool key Tab
    xdotool type --delay 30 "9"
    xdotool key Tab Tab Tab space
    sleep 0.5
    import -frame -window "$window" "$2"
    kill "$pid"
' screenshot "$program" "$picture"
echo "wrote $picture"
