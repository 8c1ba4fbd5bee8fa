#!/usr/bin/env bash
# [PORT=N] [JOBS=N] web.sh
#
# Installs what is missing, builds the program as a web page, serves it on
# 127.0.0.1, port PORT (8080 unless given), and prints its address (opening a
# browser where there is one). Ctrl+C ends the server. JOBS=N builds with N
# compilers at once (one a processor unless given).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
port=${PORT:-8080}
# A port some server already listens on is said at once, before the build.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "web.sh: port $port on 127.0.0.1 is taken; give another one: PORT=8081 bash tools/web.sh" >&2
    exit 1
fi
source "$top/tools/packages.sh"
ensure_packages cmake make emscripten fonts-dejavu-core
ensure_node
source "$top/tools/web-env.sh"

emcmake cmake -S "$top" -B "$top/build/web-release" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF
# The program and the page around it (RefVal.html, the one-file page, the service worker).
cmake --build "$top/build/web-release" -j "${JOBS:-$(nproc)}" --target refval_pages
cmake --install "$top/build/web-release" --prefix "$top/build/web-site" >/dev/null

echo "RefVal is served at the address below (Ctrl+C ends it):"
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && command -v xdg-open >/dev/null; then
    (sleep 1; xdg-open "http://127.0.0.1:$port/RefVal.html" >/dev/null 2>&1 || true) &
fi
exec node "$top/tools/serve.mjs" "$top/build/web-site" "$port"
