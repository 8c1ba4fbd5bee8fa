#!/usr/bin/env bash
# front-door-test.sh PROGRAM
#
# The scripts as a newcomer meets them: packages installed as root, through
# sudo, or a clear hint where neither can be; a leftover build folder made
# otherwise configured afresh; a toolchain file given to a folder made without
# one refused; the page's port found taken before anything is built; the
# icons the drawing renders to are the ones kept in the source tree; the
# README's picture taken of PROGRAM.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/tests/checks.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# Installing a missing package as user $1 (0: root), with sudo there or not
# ($2: yes, no), on a machine whose apt-get and sudo only say they were run.
install_as() {
    local bin=$work/bin-$1-$2 tool
    mkdir -p "$bin"
    for tool in bash dpkg-query grep basename cat env; do ln -sf "$(command -v "$tool")" "$bin/"; done
    printf '#!/bin/sh\ncase $1 in -u) echo %s;; *) echo someone;; esac\n' "$1" >"$bin/id"
    printf '#!/bin/sh\necho "apt-get $*" >>%s\n' "$work/ran-$1-$2" >"$bin/apt-get"
    [[ $2 == yes ]] && printf '#!/bin/sh\necho "sudo $*" >>%s\n' "$work/ran-$1-$2" >"$bin/sudo"
    chmod +x "$bin"/*
    PATH=$bin bash -c 'source "$1/tools/packages.sh"; ensure_packages refval-no-such-package' \
        installer "$top" >"$work/out-$1-$2" 2>&1
}
install_as 0 no
check "as root without sudo, apt-get installs the package itself" \
    grep -qx "apt-get install -y -q --no-install-recommends refval-no-such-package" "$work/ran-0-no"
install_as 1000 yes
check "as a user with sudo, sudo runs apt-get" \
    grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .*refval-no-such-package" \
    "$work/ran-1000-yes"
install_as 1000 no
check "as a user without sudo, it stops" test "$?" != 0
check "having run nothing" test ! -e "$work/ran-1000-no"
check "and says to run it as root or to install sudo" \
    grep -q "Run it as root.*or as root install sudo" "$work/out-1000-no"

# A leftover build folder configured with another compiler by hand: the test
# script's configure starts it afresh and keeps every option it gives.
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Leftover LANGUAGES CXX)
option(ASKED "an option the test script gives" OFF)
CMAKE
source "$top/tools/configure.sh"
cmake -S "$work/project" -B "$work/leftover" -DCMAKE_CXX_COMPILER=clang++ >/dev/null 2>&1
configure "$work/leftover" cmake -S "$work/project" -B "$work/leftover" \
    -DCMAKE_CXX_COMPILER=g++ -DASKED=ON >"$work/configured" 2>&1
check "a folder configured otherwise before is configured afresh" grep -q afresh "$work/configured"
check "with the compiler asked for" grep -q "^CMAKE_CXX_COMPILER:.*g++$" "$work/leftover/CMakeCache.txt"
check "and every option given" grep -qx "ASKED:BOOL=ON" "$work/leftover/CMakeCache.txt"
configure "$work/leftover" cmake -S "$work/project" -B "$work/leftover" \
    -DCMAKE_CXX_COMPILER=g++ -DASKED=ON >"$work/configured" 2>&1
check "configured again the same way, it is kept" bash -c "! grep -q afresh '$work/configured'"

# The Windows command on a folder first configured without the toolchain
# file: refused, saying how to go on, rather than building a Linux program.
cmake -S "$top" -B "$work/win32" -DREFVAL_FORMS_BACKEND=none -DBUILD_TESTING=OFF \
    -DREFVAL_BENCHMARKS=OFF >/dev/null 2>&1
cmake -S "$top" -B "$work/win32" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" \
    >"$work/toolchain" 2>&1
check "a toolchain file given to a folder made without one is refused" test "$?" != 0
check "saying to configure it afresh" grep -q "cmake --fresh" "$work/toolchain"

# The page's server on a port that is taken: said at once, nothing built.
if command -v node >/dev/null; then
    node -e "const s = require('net').createServer().listen(0, '127.0.0.1',
                 () => console.log(s.address().port))" >"$work/port" &
    for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
    port=$(cat "$work/port")
    PORT=$port timeout 30 bash "$top/tools/web.sh" >"$work/web" 2>&1
    check "web.sh on a taken port fails" test "$?" = 1
    check "naming the port and how to give another" grep -q "port $port .*taken.*PORT=" "$work/web"
    check "before building anything: its one line is all it prints" test "$(wc -l <"$work/web")" = 1
fi

# The icons kept in the source tree are what make-icons.sh renders.
mkdir "$work/icons"
bash "$top/tools/make-icons.sh" "$work/icons" >"$work/icons.log" 2>&1
check "make-icons.sh renders the icons" test "$?" = 0
for picture in MAINICON-{16,24,32,48,64,128,256} refval-192 refval-512 refval-maskable-512; do
    check "the kept $picture.png is the drawing's" \
        bash -c '[[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]' _ \
        "$top/app/icons/$picture.png" "$work/icons/$picture.png"
done
for picture in installer-side installer-header; do
    check "the kept $picture.bmp is the drawing's" \
        bash -c '[[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]' _ \
        "$top/app/windows/$picture.bmp" "$work/icons/$picture.bmp"
done

# The README's picture, taken of the program given.
timeout 60 bash "$top/tools/screenshot.sh" "$1" "$work/window.png" >"$work/screenshot.log" 2>&1
check "screenshot.sh takes the window's picture" test "$?" = 0
check "of the window with its frame" \
    bash -c '[[ $(identify -format "%w %h" "$1") == "345 157" ]]' _ "$work/window.png"

checks_done
