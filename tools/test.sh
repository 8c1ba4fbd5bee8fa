#!/usr/bin/env bash
# Installs what is missing, builds everything four times (g++; clang with
# AddressSanitizer and UndefinedBehaviorSanitizer; the 32-bit Windows program
# with mingw-w64; the web page with Emscripten) and runs every test of each
# through CTest: the Windows program's under Wine, the page's in headless
# Chromium. Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
source "$top/tools/configure.sh"
ensure_i386
ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
ensure_node

jobs=${JOBS:-$(nproc)}

# The release build users get and the Debian package is made from, so that a
# warning only its optimisation and hardening raise fails here.
echo "== g++, release"
configure "$top/build/gcc" cmake -S "$top" -B "$top/build/gcc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ -DREFVAL_WERROR=ON
cmake --build "$top/build/gcc" -j "$jobs"
ctest --test-dir "$top/build/gcc" --output-on-failure -j "$jobs"

echo "== clang, AddressSanitizer and UndefinedBehaviorSanitizer"
configure "$top/build/clang-sanitize" cmake -S "$top" -B "$top/build/clang-sanitize" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DREFVAL_WERROR=ON -DREFVAL_SANITIZE=ON
cmake --build "$top/build/clang-sanitize" -j "$jobs"
ctest --test-dir "$top/build/clang-sanitize" --output-on-failure -j "$jobs"

echo "== mingw-w64, the 32-bit Windows program, tested under Wine"
configure "$top/build/win32" cmake -S "$top" -B "$top/build/win32" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" -DREFVAL_WERROR=ON
cmake --build "$top/build/win32" -j "$jobs"
ctest --test-dir "$top/build/win32" --output-on-failure

echo "== Emscripten, the web page, tested in headless Chromium"
source "$top/tools/web-env.sh"
(cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
configure "$top/build/web" emcmake cmake -S "$top" -B "$top/build/web" -DREFVAL_WERROR=ON
cmake --build "$top/build/web" -j "$jobs"
ctest --test-dir "$top/build/web" --output-on-failure -j "$jobs"
