#!/usr/bin/env bash
# msi-test.sh BUILD-DIR
#
# Makes the Windows packages (the build target `packages`) and an older MSI
# (0.9.0), and uses the MSI as a school's administrator does, under Wine's
# msiexec in a prefix of its own (run it under tools/with-x-server): a
# silent install, the program started from its shortcut's target, an
# upgrade over the older version, the same version again, the older over
# the newer refused, and the silent uninstall the entry names, after which
# nothing of RefVal is left.
set -uo pipefail
build=$(cd "$1" && pwd)
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$tests/../.." && pwd)
source "$tests/../checks.sh"
command -v wixl >/dev/null || { echo "msi-test.sh: skipped: wixl (Debian's package wixl) is not installed"; exit 77; }
command -v msiinfo >/dev/null ||
    { echo "msi-test.sh: skipped: msiinfo (Debian's package msitools) is not installed"; exit 77; }
source "$tests/wine-prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
vendor="The RefVal developers"
cmake --build "$build" --target packages >"$work/packages.log" 2>&1 || cat "$work/packages.log" >&2
msi=$build/RefVal-$version-win32.msi
mkdir -p "$work/old"
cmake -DVERSION=0.9.0 -DVENDOR="$vendor" -DCOPYRIGHT="Copyright 2026 $vendor" \
    -DFILES="$build/app/RefVal.exe;$build/LICENSE.txt" -DOUTPUT_DIR="$work/old" \
    -P "$top/app/windows/Package.cmake" >"$work/old/package.log" 2>&1 || cat "$work/old/package.log" >&2
older=$work/old/RefVal-0.9.0-win32.msi

echo "== the package"
check "the build makes the MSI RefVal-$version-win32.msi" test -f "$msi"
check "and the build's script an older one, 0.9.0" test -f "$older"
size=$(stat -c %s "$msi" 2>/dev/null)
echo "MSI: $size bytes ($((size / 1024)) KiB)"
property() { msiinfo export "$1" Property 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $2 }'; }
check "its product version is the project's, $version" test "$(property "$msi" ProductVersion)" = "$version"
check "it installs for all users (ALLUSERS 1)" test "$(property "$msi" ALLUSERS)" = 1
check "the upgrade code is the older package's" \
    test -n "$(property "$msi" UpgradeCode)" -a "$(property "$msi" UpgradeCode)" = "$(property "$older" UpgradeCode)"
check "the product code is the version's own" \
    test "$(property "$msi" ProductCode)" != "$(property "$older" ProductCode)"
files=$(msiinfo export "$msi" File 2>/dev/null | tr -d '\r' | awk 'NR > 3 { print $3 }' | sort | tr '\n' ' ')
check "it holds the program and its licence ($files)" test "$files" = "LICENSE.txt RefVal.exe "

# msiexec ARGUMENT...: Wine's msiexec; its exit code in $status, whole, as
# cmd reads it (a Unix exit status keeps only its low 8 bits: 1603 is 67).
msiexec() {
    local started=$EPOCHREALTIME
    status=$(timeout 120 wine cmd /v:on /c "msiexec $* >nul 2>nul & echo !errorlevel!" 2>/dev/null |
        tr -d '\r' | tail -n 1)
    timeout 60 wineserver -w
    took=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall'
value() {  # value ROOT NAME [KEY]: "TYPE DATA" of a value of the RefVal entry (or of KEY's)
    timeout 60 wine reg query "$1\\$uninstall_key\\${3:-RefVal}" /v "$2" /reg:32 2>/dev/null |
        tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}
no_key() { ! timeout 60 wine reg query "$1\\$uninstall_key\\$2" /reg:32 >/dev/null 2>&1; }
windows() { timeout 60 wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
contents() { (cd "$1" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' '); }
machine_software() {  # machine_software FILE: everything under HKLM\Software, as text
    timeout 60 wine reg export 'HKLM\Software' "$work/machine.reg" /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$work/machine.reg" | tr -d '\r' >"$1"
}

shared=$(windows '%ProgramFiles(x86)%')
[[ -z $shared || $shared == *%* ]] && shared=$(windows '%ProgramFiles%')
shared=$shared\\RefVal
folder=$(winepath -u "$shared")
programs=$(winepath -u "$(windows '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs")
machine_software "$work/machine-before.txt"

echo "== installed silently, as a deployment tool does"
msiexec /i "$(winepath -w "$older")" /qn
echo "0.9.0 installed in $took s"
check "msiexec /i RefVal-0.9.0-win32.msi /qn exits 0 ($status)" test "$status" = 0
check "the older version's entry" test "$(value HKLM DisplayVersion)" = "REG_SZ 0.9.0"
msiexec /i "$(winepath -w "$msi")" /qn
echo "upgraded to $version in $took s"
check "msiexec /i RefVal-$version-win32.msi /qn over 0.9.0 exits 0 ($status)" test "$status" = 0
check "under Program Files, the program and its licence alone ($(contents "$folder"))" \
    test "$(contents "$folder")" = "LICENSE.txt RefVal.exe "
check "the program as it was packaged" cmp -s "$folder/RefVal.exe" "$build/RefVal-$version-win32/RefVal.exe"
check "its licence beside it" cmp -s "$folder/LICENSE.txt" "$build/LICENSE.txt"
# Windows Installer puts the shortcut of an installation for all users
# (ALLUSERS 1) into all users' Start menu; Wine's msi always into the
# installing user's, so either is taken here, and one only.
mine=$(winepath -u "$(windows '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")
shortcuts=$( (contents "$programs"; contents "$mine") | tr ' ' '\n' | grep -i refval | tr '\n' ' ')
check "one shortcut RefVal in the Start menu's Programs ($shortcuts)" test "$shortcuts" = "RefVal.lnk "
shortcut=$programs/RefVal.lnk
[[ -f $shortcut ]] || shortcut=$mine/RefVal.lnk
check "that starts the installed program" grep -qaF "$shared\\RefVal.exe" "$shortcut"

# The entry as the NSIS installer writes it for all users, with msiexec's
# commands; Windows Installer's own entry is hidden.
code=$(property "$msi" ProductCode)
while IFS='|' read -r name expected; do
    check "the entry: $name is $expected" test "$(value HKLM "$name")" = "$expected"
done <<EOF
DisplayName|REG_SZ RefVal
DisplayVersion|REG_SZ $version
Publisher|REG_SZ $vendor
DisplayIcon|REG_SZ $shared\\RefVal.exe
InstallLocation|REG_SZ $shared\\
UninstallString|REG_SZ MsiExec.exe /X$code
QuietUninstallString|REG_SZ MsiExec.exe /X$code /qn
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
estimated=$(value HKLM EstimatedSize)
kib=$(($(stat -c %s "$build/app/RefVal.exe") / 1024))
check "the entry: EstimatedSize in KiB ($estimated; the program alone is $kib KiB)" \
    bash -c '[[ $1 == "REG_DWORD 0x"* ]] && (( ${1#REG_DWORD } >= $2 ))' _ "$estimated" "$kib"
check "Windows Installer's own entry is hidden (SystemComponent 1)" \
    test "$(value HKLM SystemComponent "$code")" = "REG_DWORD 0x1"
check "and the older version's is gone" no_key HKLM "$(property "$older" ProductCode)"
check "no entry for the user alone" no_key HKCU RefVal

timeout 120 wine "$shared\\RefVal.exe" >/dev/null 2>&1 &
running=$!
check "the installed RefVal starts and shows its window" \
    timeout 60 xdotool search --sync --name 'Передача' >/dev/null
timeout 60 wine taskkill /f /im RefVal.exe >/dev/null 2>&1
wait "$running"

msiexec /i "$(winepath -w "$msi")" /qn
check "the same MSI again exits 0 ($status)" test "$status" = 0
check "and changes nothing ($(contents "$folder"))" test "$(contents "$folder")" = "LICENSE.txt RefVal.exe "
msiexec /i "$(winepath -w "$older")" /qn
check "0.9.0 over $version: refused, exit code 1603 ($status)" test "$status" = 1603
check "and $version stays" test "$(value HKLM DisplayVersion)" = "REG_SZ $version"
check "with its files" test "$(contents "$folder")" = "LICENSE.txt RefVal.exe "

echo "== removed silently with the entry's QuietUninstallString"
command=$(value HKLM QuietUninstallString)
command=${command#REG_SZ }
# shellcheck disable=SC2086
msiexec ${command#MsiExec.exe }
echo "uninstalled in $took s"
check "$command exits 0 ($status)" test "$status" = 0
check "the folder is gone" test ! -e "$folder"
check "the shortcut too" test ! -e "$programs/RefVal.lnk" -a ! -e "$mine/RefVal.lnk"
check "the entry too" no_key HKLM RefVal
check "and Windows Installer's" no_key HKLM "$code"
machine_software "$work/machine-after.txt"
check "nothing of RefVal under HKLM\\Software" bash -c '! grep -qi refval "$1"' _ "$work/machine-after.txt"
left=$(find "$WINEPREFIX/drive_c" -iname '*refval*' | tr '\n' ' ')
check "nor anywhere on drive C: ($left)" test -z "$left"
msiexec /x "$code" /qn
check "removing it again: exit code 1605, not installed ($status)" test "$status" = 1605

echo "== into a folder of the administrator's choice"
msiexec /i "$(winepath -w "$msi")" /qn 'INSTALLDIR=C:\Apps\RefVal'
check "msiexec /i ... /qn INSTALLDIR=C:\Apps\RefVal exits 0 ($status)" test "$status" = 0
apps=$(winepath -u 'C:\Apps\RefVal')
check "the program and its licence there ($(contents "$apps"))" test "$(contents "$apps")" = "LICENSE.txt RefVal.exe "
check "and not under Program Files" test ! -e "$folder"
check "the entry names it" test "$(value HKLM InstallLocation)" = 'REG_SZ C:\Apps\RefVal\'
msiexec /x "$(winepath -w "$msi")" /qn
check "msiexec /x RefVal-$version-win32.msi /qn, by the package, removes it: exit code 0 ($status)" \
    test "$status" = 0
check "the folder is gone" test ! -e "$apps"
check "and the entry" no_key HKLM RefVal

echo "== signed with a certificate of its own"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$vendor (test)" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass: \
    -out "$work/cert.p12" >/dev/null 2>&1
mkdir -p "$work/signed"
cmake -DVERSION="$version" -DVENDOR="$vendor" -DCOPYRIGHT="Copyright 2026 $vendor" \
    -DFILES="$build/app/RefVal.exe;$build/LICENSE.txt" -DOUTPUT_DIR="$work/signed" \
    -DSIGN_PKCS12="$work/cert.p12" -P "$top/app/windows/Package.cmake" >"$work/signed/package.log" 2>&1 ||
    cat "$work/signed/package.log" >&2
signed=$work/signed/RefVal-$version-win32.msi
check "the MSI carries a signature that osslsigncode verifies" \
    bash -c 'osslsigncode verify -CAfile "$1" -in "$2" 2>&1 | grep -q "^Signature verification: ok"' \
    _ "$work/cert.pem" "$signed"
msiexec /i "$(winepath -w "$signed")" /qn
check "and, signed, it installs (exit 0: $status)" test "$status" = 0
check "the program it installs signed too" \
    bash -c 'osslsigncode verify -CAfile "$1" -in "$2" 2>&1 | grep -q "^Signature verification: ok"' \
    _ "$work/cert.pem" "$folder/RefVal.exe"

checks_done
