#!/usr/bin/env bash
# web-site.sh
#
# Installs what is missing, builds the program as a web page for a web site
# (optimised, in build/web-release) and lays out the folder to copy to the
# site in build/web-site, never anywhere outside this folder; then says what
# each file of it is, and which one file to send or share instead.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages cmake make emscripten fonts-dejavu-core
ensure_node
source "$top/tools/web-env.sh"

emcmake cmake -S "$top" -B "$top/build/web-release" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF \
    >"$top/build/web-site.log" 2>&1 || { cat "$top/build/web-site.log" >&2; exit 1; }
cmake --build "$top/build/web-release" -j "$(nproc)" --target refval_pages \
    >>"$top/build/web-site.log" 2>&1 || { cat "$top/build/web-site.log" >&2; exit 1; }
# A folder of its own, emptied first: what is in it is the page, all of it.
site=$top/build/web-site
rm -rf "$site"
cmake --install "$top/build/web-release" --prefix "$site" >>"$top/build/web-site.log"

# what FILE: what a file of the folder is, for the one who copies it.
what() {
    case $1 in
        */RefVal.html) echo "the page alone, to send by e-mail or put anywhere (opens from the file system)" ;;
        RefVal.html) echo "the page: the address to link to" ;;
        RefVal.start.js) echo "the script that starts the program" ;;
        RefVal.js) echo "the program's script" ;;
        RefVal.wasm) echo "the program (WebAssembly)" ;;
        RefVal.wasm.js) echo "the program again, for the page opened from the file system" ;;
        RefVal.sw.js) echo "the service worker: the page offline, after one visit" ;;
        *.webmanifest) echo "the manifest: the page installed as an app" ;;
        *.policy) echo "the strict Content-Security-Policy, for a server to send" ;;
        *.svg | *.png) echo "an icon" ;;
        *) echo "a file the page needs" ;;
    esac
}
echo "The page for a web site is in $site:"
(cd "$site" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while read -r file; do
    printf '  %-28s %s\n' "$file" "$(what "$file")"
done
one=$(cd "$site" && find . -mindepth 2 -type f -name RefVal.html | sed 's|^\./||' | head -n 1)
echo "Copy the whole folder into the site (as refval/, say: cp -r $site/. SITE/refval/);"
echo "or send, or put on a shared drive, the one file $site/$one."
