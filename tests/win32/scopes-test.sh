#!/usr/bin/env bash
# scopes-test.sh BUILD-DIR
#
# One copy of RefVal, whoever installs it: the NSIS installer and the MSI
# (the build target `packages`) used one after the other, for the current
# user and for all users, in each order, under Wine in a prefix of its own
# (run it under tools/with-x-server). After each step the computer holds
# one installation, one Apps & Features entry and one shortcut, or the step
# said what it found and changed nothing.
set -uo pipefail
build=$(cd "$1" && pwd)
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$tests/../checks.sh"
command -v wixl >/dev/null || { echo "scopes-test.sh: skipped: wixl (Debian's package wixl) is not installed"; exit 77; }
source "$tests/wine-prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
cmake --build "$build" --target packages >"$work/packages.log" 2>&1 || cat "$work/packages.log" >&2
installer=$build/RefVal-$version-win32.exe
msi=$(winepath -w "$build/RefVal-$version-win32.msi")

run() {  # run EXE ARGUMENT...: an installer; its exit code in $status
    timeout 120 wine "$@" >/dev/null 2>&1
    status=$?
    timeout 60 wineserver -w
}
msiexec() {  # msiexec ARGUMENT...: Wine's msiexec; its whole exit code in $status
    status=$(timeout 120 wine cmd /v:on /c "msiexec $* >nul 2>nul & echo !errorlevel!" 2>/dev/null |
        tr -d '\r' | tail -n 1)
    timeout 60 wineserver -w
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\RefVal'
value() {  # value ROOT NAME: the data of the entry's value
    timeout 60 wine reg query "$1\\$uninstall_key" /v "$2" /reg:32 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
windows() { timeout 60 wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
mine=$(winepath -u "$(windows '%LOCALAPPDATA%')\\Programs\\RefVal")
shared=$(windows '%ProgramFiles(x86)%')
[[ -z $shared || $shared == *%* ]] && shared=$(windows '%ProgramFiles%')
shared=$(winepath -u "$shared\\RefVal")
my_menu=$(winepath -u "$(windows '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")
all_menu=$(winepath -u "$(windows '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs")
# state: where RefVal is, as one line: the entries (user's, computer's, and
# who made the computer's), the folders, the shortcuts.
state() {
    local user machine by=nsis
    user=$(value HKCU DisplayVersion)
    machine=$(value HKLM DisplayVersion)
    [[ $(value HKLM UninstallString) == MsiExec.exe* ]] && by=msi
    [[ -z $machine ]] && by=
    echo "entries: user ${user:-none}, all users ${machine:-none}${by:+ by $by};" \
        "folders:$([[ -e $mine/RefVal.exe ]] && echo ' user')$([[ -e $shared/RefVal.exe ]] && echo ' all users');" \
        "shortcuts:$([[ -e $my_menu/RefVal.lnk ]] && echo ' user')$([[ -e $all_menu/RefVal.lnk ]] && echo ' all users')"
}
# Wine's msi puts the shortcut of an installation for all users into the
# installing user's Start menu (Windows: all users'); the MSI's states say so.
msi_state() { echo "entries: user none, all users $version by msi; folders: all users; shortcuts: $1"; }
nsis_all="entries: user none, all users $version by nsis; folders: all users; shortcuts: all users"
nsis_user="entries: user $version, all users none; folders: user; shortcuts: user"
nothing="entries: user none, all users none; folders:; shortcuts:"
expect() {  # expect DESCRIPTION STATE
    local now
    now=$(state)
    check "$1 ($now)" test "$now" = "$2"
}
remove_all() {  # takes away what is installed, as Apps & Features would
    local command
    command=$(value HKLM QuietUninstallString)
    if [[ $command == MsiExec.exe* ]]; then
        # shellcheck disable=SC2086
        msiexec ${command#MsiExec.exe }
    elif [[ -n $command ]]; then
        run "$(winepath -w "$shared")\\Uninstall.exe" /S
    fi
    command=$(value HKCU QuietUninstallString)
    [[ -n $command ]] && run "$(winepath -w "$mine")\\Uninstall.exe" /S
    timeout 60 wineserver -w
}

echo "== for the current user, then for all users"
run "$installer" /S /CurrentUser
expect "/S /CurrentUser: installed for the user" "$nsis_user"
printf 'my own notes\r\n' >"$mine/notes.txt"
run "$installer" /S /AllUsers
check "then /S /AllUsers exits 0 ($status)" test "$status" = 0
expect "and replaces the user's copy: one for all users" "$nsis_all"
check "the user's own file stays" test -f "$mine/notes.txt"
rm -rf "$mine"

echo "== for all users, then for the current user"
run "$installer" /S /CurrentUser
check "/S /CurrentUser over all users: exit code 8 ($status)" test "$status" = 8
expect "and nothing changed" "$nsis_all"
run "$installer" /S
check "/S alone upgrades the installation for all users: exit code 0 ($status)" test "$status" = 0
expect "still one, for all users" "$nsis_all"
timeout 120 wine "$installer" /CurrentUser >/dev/null 2>&1 &
setup=$!
box() { xdotool search --onlyvisible --name '^RefVal Setup' >/dev/null 2>&1; }
check "interactively, /CurrentUser over all users says so in a box" \
    bash -c 'for i in $(seq 60); do xdotool search --onlyvisible --name "^RefVal Setup" >/dev/null 2>&1 && exit 0; sleep 0.5; done; exit 1'
for window in $(xdotool search --onlyvisible --name '^RefVal Setup' 2>/dev/null); do
    xdotool windowactivate --sync "$window" key Return 2>/dev/null
done
wait "$setup"
status=$?
check "and, its OK pressed, exits 8 ($status)" test "$status" = 8
expect "having changed nothing" "$nsis_all"

echo "== the MSI over the NSIS installer's installations"
msiexec /i "$msi" /qn
check "over the installation for all users: the MSI refuses, 1603 ($status)" test "$status" = 1603
expect "and nothing changed" "$nsis_all"
remove_all
expect "removed" "$nothing"
run "$installer" /S /CurrentUser
msiexec /i "$msi" /qn
check "over the user's installation: the MSI refuses, 1603 ($status)" test "$status" = 1603
expect "and nothing changed" "$nsis_user"
remove_all
expect "removed" "$nothing"

echo "== the NSIS installer over the MSI's installation"
msiexec /i "$msi" /qn
check "the MSI installs (exit 0: $status)" test "$status" = 0
msi_installed=$(state)
check "for all users ($msi_installed)" \
    test "$msi_installed" = "$(msi_state user)" -o "$msi_installed" = "$(msi_state 'all users')"
for switch in /AllUsers "" /CurrentUser; do
    # shellcheck disable=SC2086
    run "$installer" /S $switch
    # The MSI's installation is said first, whichever scope was asked for.
    code=7
    check "/S ${switch:-alone} over the MSI's installation: exit code $code ($status)" test "$status" = "$code"
    expect "and nothing changed" "$msi_installed"
done
remove_all
expect "removed with the MSI's own command" "$nothing"

checks_done
