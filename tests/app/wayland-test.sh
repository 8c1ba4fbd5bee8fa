#!/usr/bin/env bash
# wayland-test.sh PROGRAM
#
# The real program on a Wayland compositor (run it under tools/with-weston):
# it starts, tells the compositor its desktop entry as its application ID,
# and ends on SIGTERM as any program does.
set -uo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland-trace.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# The protocol as the program speaks it.
trace_program "$program"
await_trace 'set_app_id'
check "it starts on Wayland" kill -0 "$pid"
check "its application ID is its desktop entry's" \
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("io.github.refval.RefVal")' "$work/out"
check "its window has its caption" \
    grep -q 'xdg_toplevel@[0-9]*\.set_title("Передача по ссылке и значению")' "$work/out"
kill -TERM "$pid"
wait "$pid"
check "it ends on SIGTERM" test $? = 143
checks_done
