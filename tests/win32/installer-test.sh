#!/usr/bin/env bash
# installer-test.sh BUILD-DIR
#
# Makes the Windows packages (the build target `packages`), an older
# installer (0.9.0, with one file more) and a signed one, and uses them as a
# Windows user and an administrator would, under Wine in a prefix of its own
# (run it under tools/with-x-server): for the current user and for all
# users, over a running RefVal, over an older and a newer version, silently
# and through its pages (Enter pressed in them, as xdotool finds them), and
# uninstalled again, with a file of the user's own in the folder.
set -uo pipefail
build=$(cd "$1" && pwd)
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$tests/../.." && pwd)
source "$tests/../checks.sh"
source "$tests/wine-prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
vendor="The RefVal developers"
cmake --build "$build" --target packages >"$work/packages.log" 2>&1 || cat "$work/packages.log" >&2
installer=$build/RefVal-$version-win32.exe
zip=$build/RefVal-$version-win32.zip

# package VERSION OUTPUT-DIR FILE... [-- OPTION...]: an installer made as the
# build makes it, of other files or with other options.
package() {
    local version=$1 out=$2 files=()
    shift 2
    while (($#)) && [[ $1 != -- ]]; do files+=("$1"); shift; done
    (($#)) && shift
    mkdir -p "$out"
    local IFS=';'
    cmake -DVERSION="$version" -DVENDOR="$vendor" -DCOPYRIGHT="Copyright 2026 $vendor" \
        -DFILES="${files[*]}" -DOUTPUT_DIR="$out" "$@" -P "$top/app/windows/Package.cmake" \
        >"$out/package.log" 2>&1 || cat "$out/package.log" >&2
}

echo "== the packages"
check "the build makes the installer RefVal-$version-win32.exe" test -f "$installer"
check "and the zip RefVal-$version-win32.zip" test -f "$zip"
listing=$(cmake -E tar tf "$zip" 2>/dev/null | sort | tr '\n' ' ')
check "the zip holds the program and its licence ($listing)" \
    test "$listing" = "RefVal-$version-win32/ RefVal-$version-win32/LICENSE.txt RefVal-$version-win32/RefVal.exe " -o \
         "$listing" = "RefVal-$version-win32/LICENSE.txt RefVal-$version-win32/RefVal.exe "
size=$(stat -c %s "$installer" 2>/dev/null)
echo "installer: $size bytes ($((size / 1024)) KiB)"

# The program is marked for Windows 7, as its manifest says.
header=$(i686-w64-mingw32-objdump -p "$build/app/RefVal.exe")
for field in OSystemVersion SubsystemVersion; do
    check "RefVal.exe's header: $field 6.1" \
        bash -c 'grep -qx "Major$2[[:space:]]*6" <<<"$1" && grep -qx "Minor$2[[:space:]]*1" <<<"$1"' \
        _ "$header" "$field"
done

# What Explorer's Details tab and Windows' rights prompt read of the installer.
resource() {  # resource NAME: a resource of the installer, as UTF-8 text
    7z x -so -tPE "$installer" ".rsrc/$1" 2>/dev/null | iconv -f "$2" -t UTF-8 2>/dev/null | tr -d '\r'
}
details=$(resource version.txt UTF-16LE)
while IFS='|' read -r name value; do
    check "the installer's version resource: $name \"$value\"" \
        grep -qE "VALUE \"$name\", +\"$value\"" <<<"$details"
done <<EOF
ProductName|RefVal
ProductVersion|$version
FileVersion|$version
FileDescription|RefVal $version Setup
CompanyName|$vendor
EOF
manifest=$(resource MANIFEST/1 UTF-8)
check "its manifest: sharp at any display scaling" grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$manifest"
check "its manifest: no administrator rights asked for at start" \
    grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest"
signature() {
    rm -f "$work/signature"
    osslsigncode extract-signature -in "$1" -out "$work/signature" >/dev/null 2>&1
}
unsigned() { ! signature "$1"; }
if [[ -z $(sed -n 's/^REFVAL_SIGN_PKCS12:FILEPATH=//p' "$build/CMakeCache.txt") ]]; then
    check "without a certificate the installer is not signed" unsigned "$installer"
    check "nor the program" unsigned "$build/RefVal-$version-win32/RefVal.exe"
else
    check "with the build's certificate the installer is signed" signature "$installer"
    check "and the program" signature "$build/RefVal-$version-win32/RefVal.exe"
fi

# The older version: one file more, which the newer one no longer has.
printf 'What is new in 0.9.0\r\n' >"$work/CHANGES-0.9.0.txt"
package 0.9.0 "$work/old" "$build/app/RefVal.exe" "$build/LICENSE.txt" "$work/CHANGES-0.9.0.txt"
older=$work/old/RefVal-0.9.0-win32.exe
check "the build's script makes an older installer, 0.9.0" test -f "$older"

# run EXE ARGUMENT...: runs an installer or uninstaller; its exit code in $status.
run() {
    local started=$EPOCHREALTIME
    timeout 120 wine "$@" >/dev/null 2>&1
    status=$?
    took=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\RefVal'
value() {  # value ROOT NAME: "TYPE DATA" of the Apps & Features entry's value
    timeout 60 wine reg query "$1\\$uninstall_key" /v "$2" /reg:32 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}
no_entry() { ! timeout 60 wine reg query "$1\\$uninstall_key" /reg:32 >/dev/null 2>&1; }
machine_software() {  # machine_software FILE: everything under HKLM\Software, as text
    rm -f "$work/machine.reg"
    timeout 60 wine reg export 'HKLM\Software' "$work/machine.reg" /y >/dev/null 2>&1 &&
        iconv -f UTF-16LE -t UTF-8 "$work/machine.reg" | tr -d '\r' >"$1" && grep -q '^\[' "$1"
}
# own_keys DUMP: the keys of a dump that the installer could have written,
# with their values: those whose name or values name RefVal or its publisher
# (its Apps & Features entry, whatever its key is called). Wine writes keys
# of its own under HKLM while a new prefix settles; those are left out.
own_keys() {
    awk -v vendor="$vendor" '
        function flush() {
            if (key != "" && (tolower(key body) ~ /refval/ || index(body, vendor))) printf "%s\n%s", key, body
        }
        /^\[/ { flush(); key = $0; body = ""; next }
        key != "" && NF { body = body $0 "\n" }
        END { flush() }
    ' "$1"
}
# same_own_keys BEFORE AFTER: the installer's keys in two dumps are the same;
# prints the difference when not, and how much the whole dump changed.
same_own_keys() {
    own_keys "$1" >"$1.own"
    own_keys "$2" >"$2.own"
    diff -u --label before --label after "$1.own" "$2.own" >&2 && return 0
    echo "(lines that differ in the whole dump, Wine's own with them: $(diff "$1" "$2" | grep -c '^[<>]'))" >&2
    return 1
}
windows() { timeout 60 wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
contents() { (cd "$1" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' '); }
# entry ROOT FOLDER: the Apps & Features entry describes the installation in
# FOLDER (a Windows path), with the types Windows reads.
entry() {
    local root=$1 folder=$2 name expected
    while IFS='|' read -r name expected; do
        check "$root's entry: $name is $expected" test "$(value "$root" "$name")" = "$expected"
    done <<EOF
DisplayName|REG_SZ RefVal
DisplayVersion|REG_SZ $version
Publisher|REG_SZ $vendor
DisplayIcon|REG_SZ $folder\\RefVal.exe
InstallLocation|REG_SZ $folder
UninstallString|REG_SZ "$folder\\Uninstall.exe"
QuietUninstallString|REG_SZ "$folder\\Uninstall.exe" /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
    local size kib
    size=$(value "$root" EstimatedSize)
    kib=$(($(stat -c %s "$build/app/RefVal.exe") / 1024))
    check "$root's entry: EstimatedSize in KiB as a number ($size; the program alone is $kib KiB)" \
        bash -c '[[ $1 == "REG_DWORD 0x"* ]] && (( ${1#REG_DWORD } >= $2 ))' _ "$size" "$kib"
}
# uninstall ROOT: what Apps & Features runs to remove it silently; it goes
# on from a copy of itself and returns at once, so Wine is waited for, as
# PowerShell's Start-Process -Wait waits on Windows.
uninstall() {
    local command
    command=$(value "$1" QuietUninstallString)
    command=${command#REG_SZ }
    # "PROGRAM" ARGUMENTS, as Windows reads a command line.
    [[ $command =~ ^\"([^\"]+)\"\ *(.*)$ ]] || { echo "not a command line: $command" >&2; return 1; }
    local started=$EPOCHREALTIME
    # shellcheck disable=SC2086
    timeout 120 wine "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} >/dev/null 2>&1
    timeout 120 wineserver -w
    took=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')
}

echo "== a command line that contradicts itself"
run "$installer" /S /AllUsers /CurrentUser
check "both /AllUsers and /CurrentUser: exit code 6 ($status)" test "$status" = 6
check "and nothing installed for the user" no_entry HKCU
check "nor for the computer" no_entry HKLM

echo "== for the current user"
check "HKLM\\Software can be read before" machine_software "$work/machine-before.txt"
mine=$(windows '%LOCALAPPDATA%')\\Programs\\RefVal
folder=$(winepath -u "$mine")
programs=$(winepath -u "$(windows '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")

broken=$(winepath -u 'C:\Broken')
mkdir -p "$broken/LICENSE.txt"
run "$installer" /S '/D=C:\Broken'
check "a file that cannot be written stops it: exit code 2 ($status)" test "$status" = 2
check "and no entry is written" no_entry HKCU
rm -rf "$broken"

run "$older" /S
echo "0.9.0 installed for the user in $took s"
check "/S alone installs for the current user: 0.9.0 exits 0 ($status)" test "$status" = 0
check "under %LOCALAPPDATA%\\Programs\\RefVal" test -f "$folder/RefVal.exe"
check "with the file only 0.9.0 has" test -f "$folder/CHANGES-0.9.0.txt"
printf 'my own notes\r\n' >"$folder/notes.txt"

# RefVal running from the folder: neither an upgrade nor an uninstall may
# report success.
timeout 120 wine "$mine\\RefVal.exe" >/dev/null 2>&1 &
running=$!
check "RefVal 0.9.0 runs" timeout 60 xdotool search --sync --name 'Передача' >/dev/null
before=$(contents "$folder")
run "$installer" /S
check "a silent upgrade over the running RefVal: exit code 3 ($status)" test "$status" = 3
check "and the old files as they were ($before)" test "$(contents "$folder")" = "$before"
check "and the entry still 0.9.0" test "$(value HKCU DisplayVersion)" = "REG_SZ 0.9.0"
run "$folder/Uninstall.exe" /S "_?=$mine"
check "a silent uninstall in place of the running RefVal: exit code 3 ($status)" test "$status" = 3
check "and the files as they were" test "$(contents "$folder")" = "$before"
timeout 60 wine taskkill /f /im RefVal.exe >/dev/null 2>&1
wait "$running"

run "$installer" /S
echo "upgraded to $version for the user in $took s"
check "closed, the upgrade to $version exits 0 ($status)" test "$status" = 0
check "and leaves exactly the new version and the user's file ($(contents "$folder"))" \
    test "$(contents "$folder")" = "LICENSE.txt RefVal.exe Uninstall.exe notes.txt "
check "the program as it was packaged" cmp -s "$folder/RefVal.exe" "$build/RefVal-$version-win32/RefVal.exe"
check "its licence beside it" cmp -s "$folder/LICENSE.txt" "$build/LICENSE.txt"
entry HKCU "$mine"
entries=$(timeout 60 wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:32 2>/dev/null |
    tr -d '\r' | grep -c '\\RefVal$')
check "one entry in Apps & Features ($entries)" test "$entries" = 1
check "one shortcut RefVal directly in the user's Start menu Programs" \
    test "$(contents "$programs" | tr ' ' '\n' | grep -ci refval)" = 1 -a -f "$programs/RefVal.lnk"
check "that starts the installed program" grep -qaF "$mine\\RefVal.exe" "$programs/RefVal.lnk"
check "and after" machine_software "$work/machine-after.txt"
check "nothing of RefVal written under HKLM\\Software" \
    same_own_keys "$work/machine-before.txt" "$work/machine-after.txt"

run "$older" /S
check "0.9.0 over $version: refused with exit code 4 ($status)" test "$status" = 4
check "and $version stays" test "$(value HKCU DisplayVersion)" = "REG_SZ $version"
check "with none of 0.9.0's files" test ! -e "$folder/CHANGES-0.9.0.txt"

echo "== interactively, as a user at the screen"
# The installer's windows on the screen: its wizard, and the boxes that
# the wizard owns; and Enter pressed in them.
setup_windows() {  # setup_windows box|wizard
    local window
    for window in $(xdotool search --onlyvisible --name '^RefVal Setup' 2>/dev/null); do
        if xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id #'; then
            [[ $1 == box ]] && echo "$window"
        else
            [[ $1 == wizard ]] && echo "$window"
        fi
    done
}
box() { [[ -n $(setup_windows box) ]]; }
refval_shown() { xdotool search --onlyvisible --name 'Передача' >/dev/null 2>&1; }
enter() {  # enter box|wizard
    local window
    for window in $(setup_windows "$1"); do
        xdotool windowactivate --sync "$window" key Return 2>/dev/null
    done
}
enter_until() {  # enter_until CONDITION...: Enter in the wizard until it holds, at most 60 times
    local i
    for ((i = 0; i < 60; i++)); do
        "$@" && return 0
        enter wizard
        sleep 0.5
    done
    return 1
}
timeout 120 wine "$mine\\RefVal.exe" >/dev/null 2>&1 &
running=$!
timeout 60 xdotool search --sync --name 'Передача' >/dev/null
before=$(contents "$folder")
timeout 120 wine "$installer" >/dev/null 2>&1 &
setup=$!
check "over a running RefVal, Install asks to close it" enter_until box
check "having changed nothing" test "$(contents "$folder")" = "$before"
timeout 60 wine taskkill /f /im RefVal.exe >/dev/null 2>&1
wait "$running"
enter box
check "closed and Retry pressed, it installs, and its last page starts RefVal" enter_until refval_shown
wait "$setup"
check "and exits 0 ($?)" test "$?" = 0
timeout 60 wine taskkill /f /im RefVal.exe >/dev/null 2>&1
timeout 120 wine "$older" >/dev/null 2>&1 &
setup=$!
check "0.9.0 over $version asks whether to replace the newer version" enter_until box
enter box
wait "$setup"
status=$?
check "answered No (the default), it exits 4 ($status)" test "$status" = 4
check "and $version stays" test "$(value HKCU DisplayVersion)" = "REG_SZ $version"

uninstall HKCU
echo "uninstalled for the user in $took s"
check "uninstalled, the folder keeps only the user's file" test "$(contents "$folder")" = "notes.txt "
check "the shortcut is gone" test ! -e "$programs/RefVal.lnk"
check "and the entry" no_entry HKCU
left=$(find "$WINEPREFIX/drive_c" \( -iname '*refval*' -o -iname 'uninstall.exe' -o -iname 'license.txt' \) \
    ! -path '*/AppData/Local/Programs/RefVal' | tr '\n' ' ')
check "nothing else of RefVal anywhere on drive C: ($left)" test -z "$left"
temporary=$(winepath -u "$(windows '%TEMP%')")
left=$(find "$temporary" -type f ! -path '*/~nsu*.tmp/Un.exe' | tr '\n' ' ')
check "nor in the temporary folder but the copy the uninstaller ran from ($left)" test -z "$left"
rm -rf "$folder"

echo "== for all users"
run "$installer" /S /AllUsers
echo "installed for all users in $took s"
check "/S /AllUsers exits 0 ($status)" test "$status" = 0
shared=$(windows '%ProgramFiles(x86)%')
[[ -z $shared || $shared == *%* ]] && shared=$(windows '%ProgramFiles%')
shared=$shared\\RefVal
folder=$(winepath -u "$shared")
check "under Program Files" test "$(contents "$folder")" = "LICENSE.txt RefVal.exe Uninstall.exe "
entry HKLM "$shared"
check "and no entry for the user alone" no_entry HKCU
programs=$(winepath -u "$(windows '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs")
check "one shortcut RefVal in all users' Start menu Programs" test -f "$programs/RefVal.lnk"
uninstall HKLM
echo "uninstalled for all users in $took s"
check "uninstalled, its folder is gone" test ! -e "$folder"
check "the shortcut too" test ! -e "$programs/RefVal.lnk"
check "HKLM\\Software can be read after the uninstall" machine_software "$work/machine-after.txt"
check "and nothing of RefVal under HKLM\\Software" bash -c '! grep -qi refval "$1"' _ "$work/machine-after.txt"

echo "== signed with a certificate of its own"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$vendor (test)" \
    -addext extendedKeyUsage=codeSigning \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
echo "a throwaway password" >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout "file:$work/password" \
    -out "$work/cert.p12" >/dev/null 2>&1
package "$version" "$work/signed" "$build/app/RefVal.exe" "$build/LICENSE.txt" -- \
    -DSIGN_PKCS12="$work/cert.p12" -DSIGN_PASSWORD_FILE="$work/password"
signed=$work/signed/RefVal-$version-win32.exe
verified() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1 | grep -q '^Signature verification: ok'; }
check "the installer carries a signature that osslsigncode verifies" verified "$signed"
(cd "$work/signed" && cmake -E tar xf "RefVal-$version-win32.zip")
check "so does RefVal.exe in the zip" verified "$work/signed/RefVal-$version-win32/RefVal.exe"
run "$signed" /S '/D=C:\Signed'
check "and the uninstaller it installs" verified "$(winepath -u 'C:\Signed')/Uninstall.exe"
check "and the program it installs" verified "$(winepath -u 'C:\Signed')/RefVal.exe"

checks_done
