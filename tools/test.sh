#!/usr/bin/env bash
# Installs what is missing, builds everything four times (g++; clang with
# AddressSanitizer and UndefinedBehaviorSanitizer; the 32-bit Windows program
# with mingw-w64; the web page with Emscripten) and runs every test of each
# through CTest: the Windows program's under Wine, the page's in headless
# Chromium. A stage that fails does not stop the others: each build goes on
# to the next, and only what depends on the failed stage is skipped. Ends
# with a table of every stage (configure, build, tests) with its result, its
# tests passed / failed / skipped and its time; exits non-zero on any failure.
# JOBS=N runs N compilers and N tests at once (all cores unless given).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
source "$top/tools/configure.sh"
ensure_i386
ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
ensure_node

jobs=${JOBS:-$(nproc)}
started=$SECONDS

# What each stage came to, in order, for the table at the end, and each
# skipped test with why.
stages=() results=() counts=() times=() skips=()
failures=0

# minutes TIME: seconds as M:SS.
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# record NAME RESULT COUNTS SECONDS
record() {
    stages+=("$1") results+=("$2") counts+=("$3") times+=("$4")
    [[ $2 != failed ]] || failures=$((failures + 1))
}

# stage NAME COMMAND...: runs a step in a shell of its own that stops at its
# first failing command, and records whether it passed; $ok says so after it.
# (Never called as a condition: bash would then go on past failing commands.)
stage() {
    local name=$1 from=$SECONDS status
    shift
    echo "== $name"
    set +e
    (set -e; "$@")
    status=$?
    set -e
    if ((status == 0)); then
        ok=yes
        record "$name" passed "" $((SECONDS - from))
    else
        ok=no
        echo "== $name failed (exit code $status)" >&2
        record "$name" failed "" $((SECONDS - from))
    fi
}

# skipped NAME WHY: a stage that cannot run.
skipped() {
    echo "== $1: skipped, $2"
    record "$1" "skipped" "($2)" 0
}

# skipped_tests REPORT: "TEST: WHY" for each test of a JUnit report that was
# not run, WHY from the line its output begins with SKIPPED:.
skipped_tests() {
    [[ -f $1 ]] || return 0
    awk '
        function plain(text) {
            gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
            gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
            return text
        }
        /<testcase / {
            match($0, /name="[^"]*"/)
            test = plain(substr($0, RSTART + 6, RLENGTH - 7))
            notrun = $0 ~ /status="notrun"/
            why = ""
        }
        notrun && why == "" && /SKIPPED:/ { why = $0; sub(/.*SKIPPED: */, "", why); why = plain(why) }
        notrun && /<\/testcase>/ { print test ": " (why == "" ? "(it said not why)" : why); notrun = 0 }
    ' "$1"
}

# suite NAME BUILD-DIR CTEST-OPTION...: a build's tests, through CTest,
# counted from its JUnit report.
suite() {
    local name=$1 build=$2 from=$SECONDS status report
    shift 2
    report=$build/refval-tests.xml
    rm -f "$report"
    echo "== $name"
    set +e
    ctest --test-dir "$build" --output-on-failure --output-junit "$report" "$@"
    status=$?
    set -e
    local tests=0 failed=0 skipped=0
    if [[ -f $report ]]; then
        # <testsuite name="..." tests="78" failures="1" disabled="0" skipped="2" ...>,
        # an attribute a line
        tests=$(grep -o -m1 '\btests="[0-9]*"' "$report" | tr -dc 0-9 || true)
        failed=$(grep -o -m1 '\bfailures="[0-9]*"' "$report" | tr -dc 0-9 || true)
        skipped=$(grep -o -m1 '\bskipped="[0-9]*"' "$report" | tr -dc 0-9 || true)
    fi
    # Each skipped test, with the line it said why in (SKIPPED: ...).
    local skip
    while IFS= read -r skip; do skips+=("$name: $skip"); done < <(skipped_tests "$report")
    local count="$((${tests:-0} - ${failed:-0} - ${skipped:-0})) / ${failed:-0} / ${skipped:-0}"
    if ((status == 0)); then
        record "$name" passed "$count" $((SECONDS - from))
    else
        echo "== $name failed (exit code $status)" >&2
        record "$name" failed "$count" $((SECONDS - from))
    fi
}

# build LABEL BUILD-DIR SUITE-OPTION... -- CONFIGURE-COMMAND...: one build's
# three stages, each skipped when the one before failed.
build() {
    local label=$1 dir=$2 options=()
    shift 2
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    shift
    stage "$label: configure" configure "$dir" "$@"
    if [[ $ok == no ]]; then
        skipped "$label: build" "not configured"
        skipped "$label: tests" "not configured"
        return
    fi
    stage "$label: build" cmake --build "$dir" -j "$jobs"
    if [[ $ok == no ]]; then
        skipped "$label: tests" "not built"
        return
    fi
    suite "$label: tests" "$dir" "${options[@]}"
}

# The release build users get and the Debian package is made from, so that a
# warning only its optimisation and hardening raise fails here.
build "g++, release" "$top/build/gcc" -j "$jobs" -- \
    cmake -S "$top" -B "$top/build/gcc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ -DREFVAL_WERROR=ON

build "clang, ASan and UBSan" "$top/build/clang-sanitize" -j "$jobs" -- \
    cmake -S "$top" -B "$top/build/clang-sanitize" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DREFVAL_WERROR=ON -DREFVAL_SANITIZE=ON

# Under Wine, one test at a time.
build "mingw-w64, under Wine" "$top/build/win32" -- \
    cmake -S "$top" -B "$top/build/win32" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" -DREFVAL_WERROR=ON

# The page's tests drive Chromium through the npm packages of tests/web; the
# build and its tests find Emscripten's tools as web-env.sh sets them up.
source "$top/tools/web-env.sh"
stage "Emscripten: npm ci" bash -c 'cd "$1" && npm ci --no-audit --no-fund --loglevel=error' _ "$top/tests/web"
if [[ $ok == no ]]; then
    skipped "Emscripten: configure" "npm ci failed"
    skipped "Emscripten: build" "npm ci failed"
    skipped "Emscripten: tests" "npm ci failed"
else
    build "Emscripten, in Chromium" "$top/build/web" -j "$jobs" -- \
        emcmake cmake -S "$top" -B "$top/build/web" -DREFVAL_WERROR=ON
fi

echo
echo "== every stage (tests: passed / failed / skipped)"
printf '%-40s %-8s %-22s %s\n' stage result tests time
for i in "${!stages[@]}"; do
    printf '%-40s %-8s %-22s %s\n' "${stages[$i]}" "${results[$i]}" "${counts[$i]}" "$(minutes "${times[$i]}")"
done
printf '%-40s %-8s %-22s %s\n' "all, JOBS=$jobs" "$( ((failures)) && echo failed || echo passed)" "" \
    "$(minutes $((SECONDS - started)))"
for skip in "${skips[@]}"; do echo "skipped: $skip"; done
((failures == 0))
