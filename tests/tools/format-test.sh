#!/usr/bin/env bash
# format-test.sh: every C++ file of the project is as clang-format lays it
# out with the project's .clang-format, so that a change shows only what it
# changes. Names each file that is not, and how to mend it.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
command -v clang-format >/dev/null ||
    { echo "SKIPPED: clang-format is not installed (tools/packages.sh lists it)"; exit 77; }

cd "$top"
mapfile -t files < <(find app bench core forms runtime tests -name node_modules -prune -o \
                         \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
unformatted=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
echo "${#files[@]} C++ files checked with $(clang-format --version | head -1)"
if ((${#unformatted[@]} > 0)); then
    echo "FAILED: not formatted: ${unformatted[*]}"
    echo "  mend with: clang-format -i ${unformatted[*]}"
    exit 1
fi
