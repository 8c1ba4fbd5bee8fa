#!/usr/bin/env bash
# Installs what is missing, builds everything twice (g++; clang with
# AddressSanitizer and UndefinedBehaviorSanitizer), and runs every test in
# both builds. Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)

echo "== g++, optimised"
cmake -S "$top" -B "$top/build/gcc" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=g++ -DREFVAL_WERROR=ON
cmake --build "$top/build/gcc" -j "$jobs"
ctest --test-dir "$top/build/gcc" --output-on-failure -j "$jobs"

echo "== clang, AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build/clang-sanitize" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DREFVAL_WERROR=ON -DREFVAL_SANITIZE=ON
cmake --build "$top/build/clang-sanitize" -j "$jobs"
ctest --test-dir "$top/build/clang-sanitize" --output-on-failure -j "$jobs"
