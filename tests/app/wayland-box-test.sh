#!/usr/bin/env bash
# wayland-box-test.sh PROGRAM
#
# The error box on a Wayland compositor whose keys come from an X display
# (run it under tools/with-x-server and tools/with-weston --in-x): the box is
# a dialog of the program's window, as the protocol says it, so that the
# compositor keeps it with that window (where it stands is the compositor's:
# Wayland lets no program place a window).
set -uo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland-trace.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

trace_program "$program"
await_trace 'set_title("Передача'
sleep 1  # mapped, and the first field focused
# To the button, and pressed: "Edit1" is no number.
xdotool key --delay 100 Tab Tab Tab Tab space
await_trace 'set_title("refval")'
window=$(sed -n 's/.*-> \(xdg_toplevel@[0-9]*\)\.set_title("Передача.*/\1/p' "$work/out" | head -1)
box=$(sed -n 's/.*-> \(xdg_toplevel@[0-9]*\)\.set_title("refval").*/\1/p' "$work/out" | head -1)
check "the window is a toplevel" test -n "$window"
check "the box opens as a toplevel of its own" test -n "$box"
check "the box is the window's dialog" grep -q -- "-> $box\.set_parent($window)" "$work/out"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
checks_done
