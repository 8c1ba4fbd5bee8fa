#!/usr/bin/env bash
# The README's commands that open the program, run as a newcomer runs them,
# on a display of their own: tools/run.sh builds the program and opens its
# window, which Alt+F4 closes with the program ending 0; tools/web.sh builds
# the page and serves it, and what it serves is the page.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/tests/checks.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

exited_with() {  # exited_with CODE PID: the process ends within 10 s with CODE
    local code
    for _ in $(seq 100); do
        kill -0 "$2" 2>/dev/null || { wait "$2"; code=$?; [[ $code == "$1" ]]; return; }
        sleep 0.1
    done
    return 1
}

bash "$top/tools/run.sh" >"$work/run.log" 2>&1 &
run=$!
# The release build comes first.
window=$(timeout 400 xdotool search --sync --name '^Передача по ссылке и значению$' 2>/dev/null |
    head -n 1)
if check "tools/run.sh opens the window" test -n "$window"; then
    timeout 5 xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --window "$window" alt+F4
    check "which closes with the program ending 0" exited_with 0 "$run"
else
    tail -n 20 "$work/run.log" >&2
fi

fetch() { python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=5).read().decode())' "$1"; }

# A free port, asked of the system.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
PORT=$port bash "$top/tools/web.sh" >"$work/web.log" 2>&1 &
served=false
for _ in $(seq 600); do
    grep -q "served at" "$work/web.log" && fetch "http://127.0.0.1:$port/RefVal.html" \
        >"$work/page.html" 2>/dev/null && { served=true; break; }
    kill -0 $! 2>/dev/null || break
    sleep 1
done
if ! check "tools/web.sh serves the page on 127.0.0.1:PORT" "$served"; then
    tail -n 20 "$work/web.log" >&2
fi
check "the page it serves is the program's" grep -q "<title>Передача по ссылке и значению</title>" "$work/page.html"

checks_done
