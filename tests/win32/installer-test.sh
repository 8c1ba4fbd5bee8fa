#!/usr/bin/env bash
# installer-test.sh BUILD-DIR
#
# Makes the Windows installer and the portable zip with CPack, and uses the
# installer as a Windows user would, under Wine in a prefix of its own (run
# it under tools/with-x-server): installed silently, it puts the program
# under Program Files with a Start-menu shortcut and an entry in Apps &
# Features; installed again, it upgrades in place; uninstalled silently, it
# leaves nothing behind.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -B "$work/out" >"$work/cpack.log" 2>&1) || cat "$work/cpack.log" >&2
installer=$work/out/RefVal-$version-win32.exe
zip=$work/out/RefVal-$version-win32.zip
check "CPack makes the installer RefVal-$version-win32.exe" test -f "$installer"
check "and the portable zip RefVal-$version-win32.zip" test -f "$zip"
check "the zip holds the program" \
    bash -c 'cmake -E tar tf "$1" | grep -qx "RefVal-$2-win32/RefVal.exe"' _ "$zip" "$version"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RefVal'
value() {  # value NAME: "TYPE DATA" of the Apps & Features entry's value
    timeout 60 wine reg query "$key" /v "$1" /reg:32 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}
install_silently() {
    timeout 120 wine "$installer" /S >/dev/null 2>&1
    timeout 120 wineserver -w
}

install_silently
folder=$(timeout 60 wine cmd /c 'echo %ProgramFiles(x86)%' 2>/dev/null | tr -d '\r')
[[ -z $folder || $folder == *%* ]] && folder=$(timeout 60 wine cmd /c 'echo %ProgramFiles%' | tr -d '\r')
program=$(winepath -u "$folder\\RefVal\\RefVal.exe" 2>/dev/null)
check "the program is installed under Program Files" test -f "$program"
check "as it was built" cmp -s "$program" "$build/app/RefVal.exe"
check "with an uninstaller beside it" test -f "$(dirname "$program")/Uninstall.exe"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/RefVal/RefVal.lnk' | head -n 1)
check "a Start-menu shortcut starts it" test -n "$shortcut"

check "Apps & Features names it" test "$(value DisplayName)" = "REG_SZ RefVal"
check "with its version" test "$(value DisplayVersion)" = "REG_SZ $version"
check "its publisher" test "$(value Publisher)" = "REG_SZ The RefVal developers"
check "its icon" bash -c '[[ $1 == "REG_SZ "*"\RefVal\RefVal.exe" ]]' _ "$(value DisplayIcon)"
check "the command that removes it" \
    bash -c '[[ $1 == "REG_SZ "*"\RefVal\Uninstall.exe"* ]]' _ "$(value UninstallString)"
check "NoModify as a number" test "$(value NoModify)" = "REG_DWORD 0x1"
check "NoRepair as a number" test "$(value NoRepair)" = "REG_DWORD 0x1"
size=$(value EstimatedSize)
kib=$(($(stat -c %s "$program") / 1024))
check "its size in KiB as a number ($size; the program alone is $kib KiB)" \
    bash -c '[[ $1 == "REG_DWORD 0x"* ]] && (( ${1#REG_DWORD } >= $2 ))' _ "$size" "$kib"

# Again, over itself: the same place, one entry.
install_silently
check "installed again, it is where it was" cmp -s "$program" "$build/app/RefVal.exe"
entries=$(timeout 60 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:32 2>/dev/null |
    tr -d '\r' | grep -c '\\RefVal$')
check "with one entry in Apps & Features" test "$entries" = 1

# The uninstaller copies itself away and returns at once: wait for Wine.
timeout 120 wine "$(winepath -w "$(dirname "$program")/Uninstall.exe")" /S >/dev/null 2>&1
timeout 120 wineserver -w
check "uninstalled, the program is gone" test ! -e "$program"
check "its folder too" test ! -e "$(dirname "$program")"
check "the shortcut too" test ! -e "$shortcut"
check "and its entry in Apps & Features" test -z "$(value DisplayName)"

checks_done
