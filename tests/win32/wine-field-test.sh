#!/usr/bin/env bash
# wine-field-test.sh BUILD-DIR
#
# The Windows program's RefA holding a million, two million and ten million
# characters (FieldDriver.cpp), under Wine, in a Wine prefix of its own, on
# the display it is given (run it under tools/with-x-server). Pictures of a
# field that shows the wrong part are left in BUILD-DIR/tests/win32.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
pin_window_face
cp "$build/app/RefVal.exe" "$build/tests/win32/field_driver.exe" "$work/"
cd "$build/tests/win32" && rm -f field-*.bmp
timeout 240 wine "$work/field_driver.exe" "$(winepath -w "$work/RefVal.exe")"
status=$?
if [[ $status == 124 ]]; then echo "wine-field-test: the driver did not finish within 240 s" >&2; fi
exit "$status"
