#!/usr/bin/env bash
# test-script-test.sh
#
# tools/test.sh as it reports a run, on a copy of the scripts whose cmake,
# ctest, emcmake and npm only say they were run (and fail where told to): a
# failed stage skips only what needs it and the other builds go on; the run
# ends with a table of every stage, its result, its tests passed / failed /
# skipped and its time, then each skipped test and why, and exits non-zero on
# any failure; JOBS is what tools/test.sh, tools/run.sh and tools/web.sh build
# with. A few seconds.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/tests/checks.sh"
work=$(mktemp -d)
# KEEP=1 keeps the copy and what it printed, for a look.
trap '[[ -n ${KEEP:-} ]] && echo "kept in $work" || rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/tests/web" "$work/bin"
cp -r "$top/tools" "$tree/"
# cmake: configures (makes the folder) unless its -B names $FAIL_CONFIGURE;
# builds unless the folder built names $FAIL_BUILD; builds a program that
# exits at once.
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$LOG"
previous=
for word in "$@"; do
    if [[ $previous == -B ]]; then
        [[ -n ${FAIL_CONFIGURE:-} && $word == *"$FAIL_CONFIGURE"* ]] && { echo "cannot configure" >&2; exit 1; }
        mkdir -p "$word"
    fi
    if [[ $previous == --build ]]; then
        [[ -n ${FAIL_BUILD:-} && $word == *"$FAIL_BUILD"* ]] && { echo "cannot build" >&2; exit 2; }
        mkdir -p "$word/app"
        printf '#!/bin/sh\nexit 0\n' >"$word/app/refval"
        chmod +x "$word/app/refval"
    fi
    previous=$word
done
exit 0
EOF
# ctest: ten tests, one skipped saying why, and one failed in a folder naming
# $FAIL_TESTS.
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest $*" >>"$LOG"
folder= report=
while (($#)); do
    case $1 in --test-dir) folder=$2; shift ;; --output-junit) report=$2; shift ;; esac
    shift
done
failures=0
[[ -n ${FAIL_TESTS:-} && $folder == *"$FAIL_TESTS"* ]] && failures=1
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x"\n\ttests="10"\n\tfailures="%s"\n\tdisabled="0"\n\tskipped="1"\n\t>\n' \
    "$failures" >"$report"
printf '\t<testcase name="needs_a_screen" classname="needs_a_screen" time="0.1" status="notrun">\n\t\t<skipped message="SKIP_RETURN_CODE=77"/>\n\t\t<system-out>SKIPPED: no display: Xvfb &amp; co. missing\n</system-out>\n\t</testcase>\n</testsuite>\n' \
    >>"$report"
exit $((failures * 8))
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/emcmake"
printf '#!/usr/bin/env bash\necho "npm $*" >>"$LOG"\n' >"$work/bin/npm"
# The page's server: says where it would serve, and ends.
printf '#!/usr/bin/env bash\necho "node $*" >>"$LOG"\n' >"$work/bin/node"
chmod +x "$work/bin"/*
export PATH=$work/bin:$PATH

# run NAME [VAR=VALUE...]: tools/test.sh of the copy; its output in $work/NAME,
# what it ran in $work/NAME.log, its exit code in $status.
run() {
    local name=$1
    shift
    env "$@" LOG="$work/$name.log" JOBS=3 timeout 60 bash "$tree/tools/test.sh" >"$work/$name" 2>&1
    status=$?
}
literal() { sed 's/[][+().*^$\\]/\\&/g' <<<"$1"; }  # literal TEXT: TEXT as an extended regex
row() {  # row NAME STAGE RESULT [TESTS]: the table's row for STAGE reads so
    grep -qE "^$(literal "$2") +$3 +$(literal "${4:-}")" "$work/$1"
}

run green
check "all passing: exit code 0 ($status)" test "$status" = 0
check "a table of every stage at the end, the whole run last" \
    bash -c 'awk "/^stage +result +tests +time\$/ { table = 1 } table && /^all, / { last = 1 } END { exit !last }" "$1"' \
    _ "$work/green"
for stage in "g++, release" "clang, ASan and UBSan" "mingw-w64, under Wine" "Emscripten, in Chromium"; do
    check "$stage: configure, build and tests, each passed" \
        bash -c 'grep -qE "^$2: configure +passed +[0-9]+:[0-9][0-9]$" "$1" &&
                 grep -qE "^$2: build +passed +[0-9]+:[0-9][0-9]$" "$1" &&
                 grep -qE "^$2: tests +passed +9 / 0 / 1 +[0-9]+:[0-9][0-9]$" "$1"' _ "$work/green" "$(literal "$stage")"
done
check "and the whole run, with the jobs it ran" row green "all, JOBS=3" passed
check "each skipped test named after the table, with why it was" \
    grep -qx "skipped: g++, release: tests: needs_a_screen: no display: Xvfb & co. missing" "$work/green"
check "JOBS=3: three compilers at once" \
    bash -c '[[ $(grep -c -- "--build .* -j 3$" "$1") == 4 && $(grep -c -- "-j 3" "$1") == 7 ]]' \
    _ "$work/green.log"

run broken FAIL_CONFIGURE=clang-sanitize FAIL_TESTS=build/win32 FAIL_BUILD=build/web
check "a failure: exit code non-zero ($status)" test "$status" != 0
check "a configure that fails is failed" row broken "clang, ASan and UBSan: configure" failed
check "and its build and tests skipped, saying why" \
    bash -c 'grep -qE "^clang, ASan and UBSan: build +skipped +\(not configured\)" "$1" &&
             grep -qE "^clang, ASan and UBSan: tests +skipped +\(not configured\)" "$1"' _ "$work/broken"
check "the builds after it still run" row broken "mingw-w64, under Wine: build" passed
check "tests that fail are failed, counted" row broken "mingw-w64, under Wine: tests" failed "8 / 1 / 1"
check "a build that fails skips its tests" row broken "Emscripten, in Chromium: tests" skipped "(not built)"
check "the whole run failed" row broken "all, JOBS=3" failed
check "the build before the failures was tested" row broken "g++, release: tests" passed "9 / 0 / 1"

# The other two scripts of the README build with JOBS too.
LOG=$work/run.log JOBS=3 timeout 60 bash "$tree/tools/run.sh" >/dev/null 2>&1
check "tools/run.sh builds with JOBS" grep -q -- "--build .* -j 3 " "$work/run.log"
LOG=$work/web.log JOBS=3 PORT=1 timeout 60 bash "$tree/tools/web.sh" >/dev/null 2>&1
check "tools/web.sh builds with JOBS" grep -q -- "--build .* -j 3 " "$work/web.log"

checks_done
