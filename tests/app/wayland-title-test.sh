#!/usr/bin/env bash
# wayland-title-test.sh PROGRAM TITLE_BAR WIDTH HEIGHT
#
# The real program's title bar on a Wayland screen of WIDTH x HEIGHT pixels,
# where Qt draws it (run it under tools/with-x-server --no-wm and
# tools/with-weston --in-x --screen WxH, whose output is then the X
# screen's top left corner): its caption, wider than the bar, is drawn up to
# a "…" and cut at neither end, and the compositor is told the title as it
# is drawn. TITLE_BAR reads the screenshot (tests/app/TitleBar.cpp).
set -uo pipefail
program=$1 title_bar=$2 width=$3 height=$4
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland-trace.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
caption="Передача по ссылке и значению"

trace_program "$program"
await_trace 'wl_surface@[0-9]*\.commit'
# The pointer in the screen's corner, off the title bar.
xdotool mousemove $((width - 1)) $((height - 1))
sleep 1.5  # laid out and drawn at its final size
import -window root -crop "${width}x${height}+0+0" +repage "$work/screen.png"
"$title_bar" "$work/screen.png" >"$work/bar"
cat "$work/bar"
fact() { sed -n "s/^$1 //p" "$work/bar"; }
read -r frame <<<"$(fact frame)"
read -r room_left room_right <<<"$(fact room)"
read -r ink_first ink_last <<<"$(fact ink)"
frame_told=$(sed -n 's/.*-> xdg_surface@[0-9]*\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), [0-9]*).*/\1/p' \
    "$work/out" | tail -n 1)
title=$(sed -n 's/.*-> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$work/out" | tail -n 1)
echo "the compositor's last title: $title"

check "the screenshot shows a title bar as wide as the window's frame" \
    test -n "$frame" -a "$frame" = "${frame_told:-none}"
check "the title is drawn" test -n "${ink_first:-}" -a "${ink_first:-}" != none
check "the title is not cut at the left" test "${ink_first:-0}" -gt "${room_left:-0}"
check "the title is not cut at the right" test "${ink_last:-0}" -lt $((${room_right:-0} - 1))
check "the title drawn ends in …" test "$(fact ellipsis)" = yes
check "the compositor is told the title as drawn: the caption's start, then …" \
    eval '[[ $title == *… && $caption == "${title%…}"* ]]'
kill -TERM "$pid"
wait "$pid" 2>/dev/null
checks_done
