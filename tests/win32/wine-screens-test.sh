#!/usr/bin/env bash
# wine-screens-test.sh BUILD-DIR
#
# The Windows program's window and error box on small and dense screens,
# under Wine: 320x240, 640x480 and 800x600, each at 96, 120, 144 and 192
# dpi, each screen an X server of its own (tools/with-x-server), the
# driver (ScreenDriver.cpp) run once for each density.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
top=$(cd "$here/../.." && pwd)
source "$here/wine-prefix.sh"
pin_window_face
cp "$build/app/RefVal.exe" "$build/tests/win32/screen_driver.exe" "$work/"
status=0
for screen in 320x240 640x480 800x600; do
    "$top/tools/with-x-server" --screen "$screen" bash -c '
        status=0
        for dpi in 96 120 144 192; do
            timeout 20 wineserver -k >/dev/null 2>&1
            timeout 60 wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD \
                /d "$dpi" /f >/dev/null 2>&1
            echo "== $1 at $dpi dpi"
            timeout 60 wine "$2/screen_driver.exe" "$(winepath -w "$2/RefVal.exe")" || status=1
        done
        exit $status' screens "$screen" "$work" || status=1
done
exit $status
