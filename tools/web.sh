#!/usr/bin/env bash
# Installs what is missing, builds the program as a web page, serves it on
# 127.0.0.1 and prints its address (opening a browser where there is one).
# Ctrl+C ends the server.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages cmake make emscripten fonts-dejavu-core
ensure_node
source "$top/tools/web-env.sh"

emcmake cmake -S "$top" -B "$top/build/web-release" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF
cmake --build "$top/build/web-release" -j "$(nproc)" --target refval
cmake --install "$top/build/web-release" --prefix "$top/build/web-site" >/dev/null

port=${PORT:-8080}
echo "RefVal is served at http://127.0.0.1:$port/RefVal.html (Ctrl+C ends it)"
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && command -v xdg-open >/dev/null; then
    (sleep 1; xdg-open "http://127.0.0.1:$port/RefVal.html" >/dev/null 2>&1 || true) &
fi
exec node "$top/tools/serve.mjs" "$top/build/web-site" "$port"
