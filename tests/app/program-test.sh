#!/usr/bin/env bash
# program-test.sh PROGRAM ICON-MATCHES ICON-FOLDER
#
# The real program as a user meets it, on an X display with a window
# manager (run it under tools/with-x-server): started under an unusual file
# name, clicked, its error box answered, minimised, and closed in every way a
# desktop offers. Each close must end the program with exit code 0.
set -uo pipefail

program=$1
icon_matches=$2  # whether _NET_WM_ICON holds a PNG's picture
icons=$3         # the program's icon, rendered from its SVG
caption="Передача по ссылке и значению"
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

find_window() {  # find_window NAME-PATTERN: the program's window of that name, waiting up to 10 s
    timeout 10 xdotool search --all --sync --onlyvisible --pid "$pid" --name "$1" 2>/dev/null |
        head -n 1
}

# Starts the program as $1 (a copy of it or a link to it, made by the
# caller) and waits for its window; sets pid and window. Without a window
# nothing else can be tried (and tools given no window id wait for a click
# to pick one): the test ends there, failed.
start() {
    local as=${1:-$program}
    "$as" >"$work/out" 2>&1 &
    pid=$!
    window=$(find_window "^$caption\$")
    if ! check "started as $(basename "$as"), its window appears" test -n "$window"; then
        cat "$work/out" >&2
        checks_done
        exit 1
    fi
    activate
}

# Activates the window and waits until the window manager says it is active,
# so that keys and clicks reach it.
activate() {
    local active
    for _ in $(seq 20); do
        timeout 2 xdotool windowactivate --sync "$window" >/dev/null 2>&1
        active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}')
        [[ -n $active ]] && (( active == window )) && { sleep 0.1; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for the program to end; its exit code is then in $status.
# One that does not end is killed, so that the next start begins afresh.
ended() {
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
}

still_running() { sleep 0.5; kill -0 "$pid" 2>/dev/null; }
exited_with() { ended && [[ $status == "$1" ]]; }

# Closes the window by ACTION..., run on the active window. A desktop busy
# with other windows may hand a key or click to another one first; a user
# would try again, and so does this, up to three times.
close_by() {
    for _ in 1 2 3; do
        activate
        "$@"
        for _ in $(seq 30); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}
property() { xprop -id "$window" "${@:2}" "$1" 2>/dev/null; }

# The program's window other than the main one (its error box), whatever
# its caption, waiting up to 10 s for it.
other_window() {
    local found
    for _ in $(seq 100); do
        found=$(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null |
            grep -vx "$window" | head -n 1)
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.1
    done
}

# Presses OK in the error box captioned $1 until it is gone, for up to 10 s.
answer_box() {
    local box
    for _ in $(seq 10); do
        box=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n 1)
        [[ -z $box ]] && return 0
        timeout 2 xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1 ||
            xdotool key --window "$box" Return
        sleep 0.5
    done
    return 1
}

# The error box is captioned with the program's file name, without its
# directory and all after the first ".", every letter after the first small.
cp "$program" "$work/ÉCOLE Demo.Test.EXE"
start "$work/ÉCOLE Demo.Test.EXE"
# Its own pictures, not the window manager's stand-in: each size as drawn.
carries_picture() {  # carries_picture SIZE
    local carried
    for _ in $(seq 20); do
        carried=$(property _NET_WM_ICON -notype -f _NET_WM_ICON 32c)
        [[ $carried == *=* ]] && break
        sleep 0.1
    done
    "$icon_matches" "$icons/MAINICON-$1.png" <<<"$carried"
}
for size in 16 32 48; do
    check "it carries its own ${size}x$size icon" carries_picture "$size"
done
check "it starts neither maximised nor minimised" \
    bash -c "! xprop -id $window _NET_WM_STATE | grep -Eq 'HIDDEN|MAXIMIZED'"
check "the border offers no resizing" \
    bash -c "! xprop -id $window _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_RESIZE"
# functions: move, minimise, maximise, close (no resize); decorations: border,
# title, menu, minimise, maximise (no resize handles).
check "minimise and maximise are asked of the window manager" \
    bash -c "xprop -id $window _MOTIF_WM_HINTS | grep -q '= 0x3, 0x3c, 0x7a,'"
xdotool mousemove --window "$window" 180 60 click 1
box=$(find_window '^École demo$')
check "a bad number opens the error box, captioned École demo" test -n "$box"
# A dialog of the window: no buttons to minimise or maximise it (the Motif
# hints' decorations), and no window of its own to the task bar.
box_decorations() { xprop -id "$box" _MOTIF_WM_HINTS 2>/dev/null | sed 's/.*= //' | cut -d, -f3; }
check "the box offers no minimise or maximise button" \
    bash -c '[[ -n $1 ]] && (( ($1 & 0x60) == 0 ))' _ "$(box_decorations)"
check "the box is a dialog of the window" \
    bash -c 'xprop -id "$1" WM_TRANSIENT_FOR | grep -q "$(printf "0x%x" "$2")" &&
             xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG' _ "$box" "$window"
check "OK closes the box" answer_box 'École demo'
check "and the program goes on" still_running
close_by xdotool key alt+F4
check "Alt+F4 ends the program with exit code 0" exited_with 0

start
timeout 5 xdotool windowminimize --sync "$window"
check "minimising does not end it" still_running
check "the window comes back" activate
check "and the program still runs" still_running
read -r left right top _ < <(property _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print "x=" $4} /Absolute upper-left Y/{print "y=" $4} /Width/{print "w=" $2}')"
# The close button ends the title bar: a square as high as the bar, which
# the frame's top extent gives.
close_by xdotool mousemove $((x + w + right - top / 2)) $((y - top / 2)) click 1
check "the close button ends it with exit code 0" exited_with 0

# Started through a link, the title is the link's name, not the program's.
ln -s "$(realpath "$program")" "$work/ZZTop.x"
start "$work/ZZTop.x"
xdotool mousemove --window "$window" 180 60 click 1
box=$(find_window '^Zztop$')
check "the error box is captioned with the link's name, Zztop" test -n "$box"
check "OK closes it" answer_box Zztop
close_by xdotool key alt+F4
check "and Alt+F4 ends it with exit code 0" exited_with 0

start
system_menu_close() {
    xdotool key alt+space
    sleep 0.3
    xdotool key c
}
close_by system_menu_close
check "Close in the system menu ends it with exit code 0" exited_with 0

# No display at all: one clear line, a non-zero exit code, no abort.
timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$work/out" 2>&1
status=$?
check "without a display it exits with code 1" test "$status" = 1
check "saying so on one line" test "$(wc -l <"$work/out")" = 1
check "that names the cause" grep -q "could not connect to display" "$work/out"

# Started as $1 (a copy of the program), a bad number's error box is
# captioned $2 (as _NET_WM_NAME holds it); described as $3.
box_caption_as() {
    cp "$program" "$1"
    start "$1"
    xdotool mousemove --window "$window" 180 60 click 1
    box=$(other_window)
    check "started as $3, the error box is captioned as the rule says" \
        bash -c 'xprop -id "$1" _NET_WM_NAME | grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$2\""' _ \
        "$box" "$2"
    [[ -n $box ]] && xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1
    close_by xdotool key alt+F4
    check "and Alt+F4 ends it" exited_with 0
}
# A name that leaves no title (all of it after the first "."): the caption
# shows nothing, not some other name.
box_caption_as "$work/.hidden" "$(printf '\u200b')" ".hidden"
# A name that is not valid UTF-8: each bad byte a replacement character,
# and the rule applied to the rest.
box_caption_as "$work/$(printf 'bad\xff\xfeNAME.exe')" "bad��name" "a name that is not UTF-8"

# Started as its desktop entry starts it, its window's class is the one the
# entry names (StartupWMClass), so that docks match window and launcher.
ln -s "$(realpath "$program")" "$work/refval"
start "$work/refval"
check "the window's class is refval, as its desktop entry says" \
    bash -c 'xprop -id "$1" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"refval\", \"refval\""' _ "$window"
close_by xdotool key alt+F4
check "and Alt+F4 ends it" exited_with 0

checks_done
