#!/usr/bin/env bash
# [JOBS=N] run.sh: installs what is missing, builds the program (N compilers
# at once, one a processor unless given) and opens its window.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
ensure_packages "${RUN_PACKAGES[@]}"

cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF
cmake --build "$top/build/release" -j "${JOBS:-$(nproc)}" --target refval
exec "$top/build/release/app/refval"
