#!/usr/bin/env bash
# under-a-panel.sh PANEL HEIGHT COMMAND...: runs COMMAND, on the display it is
# given, under a panel of HEIGHT pixels along the top of the screen that the
# window manager keeps free (tests/app/Panel.cpp). Exits with the command's
# exit code.
set -euo pipefail
panel=$1 height=$2
shift 2

ready=$(mktemp)
trap 'kill "$panel_pid" 2>/dev/null || true; rm -f "$ready"' EXIT
"$panel" "$height" >"$ready" &
panel_pid=$!
for _ in $(seq 700); do
    [[ -s $ready ]] && break
    if ! kill -0 "$panel_pid" 2>/dev/null; then
        wait "$panel_pid" || exit
        break
    fi
    sleep 0.05
done
[[ -s $ready ]] || { echo "under-a-panel: the panel did not take its place" >&2; exit 1; }

REFVAL_TEST_PANEL_HEIGHT=$height "$@"
