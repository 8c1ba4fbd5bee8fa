#!/usr/bin/env bash
# big-input.sh BUILD-DIR: the Windows program's big-input benchmark
# (BigInputDriver.cpp) under Wine, in a Wine prefix of its own, on the
# display it is given (run it under tools/with-x-server). Wine keeps no
# processor times of another process: when the driver says it leaves the
# program idle, this script reads the program's and wineserver's from /proc.
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/win32/wine-prefix.sh"
pin_window_face
cp "$build/app/RefVal.exe" "$build/bench/win32/big_input_driver.exe" "$work/"

ticks() {  # ticks PID: its user and system time, in clock ticks (0 without it)
    [[ -n $1 && -r /proc/$1/stat ]] || { echo 0; return; }
    awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
ours() {  # ours PID...: those running in this script's Wine prefix (other
          # Wine tests may run beside it)
    local pid
    for pid in "$@"; do
        grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
}
program_pids() {  # the processes running RefVal.exe, the driver left out
    local pid
    for pid in $(ours $(pgrep -f 'RefVal\.exe')); do
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q big_input_driver || echo "$pid"
    done
}
missed=0 idle= verdict=
while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ $line == "  (idle for 10 s)" ]]; then
        # The program's and Wine's server's, which runs its timers: of
        # each process that lives through the ten seconds.
        declare -A before=()
        for pid in $(program_pids) $(ours $(pgrep -x wineserver)); do before[$pid]=$(ticks "$pid"); done
        sleep 10
        spent=0
        for pid in "${!before[@]}"; do
            [[ -r /proc/$pid/stat ]] && spent=$((spent + $(ticks "$pid") - before[$pid]))
        done
        unset before
        idle=$(awk -v t=$spent -v hz="$(getconf CLK_TCK)" \
                   'BEGIN { printf "%.1f", t / hz / 10 * 100 }')
        verdict=$(awk -v i="$idle" 'BEGIN { print (i < 2 ? "met" : "MISSED") }')
        [[ $verdict == MISSED ]] && missed=$((missed + 1))
    elif [[ $line == "  idle, the caret in the field"* ]]; then
        printf '  idle, the caret in the field %8s %% of a core  %s\n' "$idle" "$verdict"
    else
        echo "$line"
    fi
done < <(timeout 900 wine "$work/big_input_driver.exe" "$(winepath -w "$work/RefVal.exe")"; \
         echo "driver exit $?")
echo "idle, read from /proc: $missed of 6 goals missed (not counted above)"
