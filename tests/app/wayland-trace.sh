# Sourced by the Wayland tests: the program started with the protocol it
# speaks logged (WAYLAND_DEBUG), and waits for what it says there.

# trace_program PROGRAM [ARGUMENT...]: starts it in the background, its
# output and protocol in $work/out, its process in $pid.
trace_program() {
    WAYLAND_DEBUG=1 "$@" >"$work/out" 2>&1 &
    pid=$!
}

# await_trace PATTERN: waits until the log holds PATTERN (grep's), 10 s at
# most; false if it never does.
await_trace() {
    local _
    for _ in $(seq 100); do
        grep -q "$1" "$work/out" && return 0
        sleep 0.1
    done
    return 1
}
