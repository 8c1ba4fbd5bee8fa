#!/usr/bin/env bash
# wine-test.sh BUILD-DIR
#
# Runs the Windows program's window driver under Wine, in a Wine prefix of
# its own, on the display it is given (run it under tools/with-x-server).
# Bounded: Wine's start-up and the driver each have a time limit.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

pin_window_face

size=$(stat -c %s "$build/app/RefVal.exe")
echo "RefVal.exe: $size bytes ($((size / 1024)) KiB; at most 264 KiB)"
(( size <= 264 * 1024 )) || { echo "FAILED: RefVal.exe is over 264 KiB" >&2; small=1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# The program runs from a folder of its own, where the driver may copy it.
cp "$build/app/RefVal.exe" "$build/tests/win32/window_driver.exe" "$work/"
drive() {  # drive DPI: the driver, on a screen of that density
    timeout 20 wineserver -k >/dev/null 2>&1
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1
    echo "== at $1 dpi"
    timeout 300 wine "$work/window_driver.exe" "$(winepath -w "$work/RefVal.exe")" "$1" "$version"
    local status=$?
    if [[ $status == 124 ]]; then echo "wine-test: the driver did not finish within 300 s" >&2; fi
    return "$status"
}

drive 96
at96=$?
drive 144
at144=$?
[[ $at96 == 0 && $at144 == 0 && -z ${small:-} ]]
