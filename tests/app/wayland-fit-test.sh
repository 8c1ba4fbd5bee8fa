#!/usr/bin/env bash
# wayland-fit-test.sh PROGRAM WIDTH HEIGHT
#
# The real program on a Wayland screen of WIDTH x HEIGHT pixels, smaller than
# its window as designed (run it under tools/with-weston --screen): the
# window, title bar included, is laid out smaller so that it fits the
# screen, and not much smaller than the screen (the highest density at which
# it fits, not one chased further down by a window that never shrank).
set -uo pipefail
program=$1 width=$2 height=$3
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland-trace.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# The window's size as the program tells the compositor, frame included.
trace_program "$program"
await_trace 'wl_surface@[0-9]*\.commit'
sleep 1  # laid out and drawn at its final size
size=$(sed -n 's/.*-> xdg_surface@[0-9]*\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\)).*/\1 \2/p' \
    "$work/out" | tail -n 1)
read -r shown_width shown_height <<<"${size:-0 0}"
echo "the window is ${shown_width}x${shown_height} on a ${width}x${height} screen"
check "the window tells the compositor its size" test -n "$size"
check "the window is no wider than the screen" test "$shown_width" -le "$width"
check "the window is no taller than the screen" test "$shown_height" -le "$height"
check "the window is laid out no smaller than needed" test $((shown_width * 4)) -ge $((width * 3))
kill -TERM "$pid"
wait "$pid" 2>/dev/null
checks_done
