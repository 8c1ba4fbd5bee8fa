#!/usr/bin/env bash
# past-wayland-teardown-race.sh COMMAND...
#
# Runs a Qt test on Wayland, and once more where the run ended in Qt 6.4's
# own teardown race: while a window is destroyed, Qt's Wayland client may
# drop a protocol object its event thread still holds, and libwayland
# aborts ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed"), in
# about one run in thirty of a test that makes and destroys a hundred
# windows on a loaded machine. The program itself destroys its windows only
# as it ends. Any other failure, and this one twice, is the test's result.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for round in 1 2; do
    # The test's own error output still reaches the log of the run.
    "$@" 2> >(tee "$log" >&2)
    status=$?
    wait
    if [[ $status -eq 0 || $round -eq 2 ]] || ! grep -q "wl_proxy_unref: Assertion" "$log"; then
        exit $status
    fi
    echo "past-wayland-teardown-race.sh: the run ended in Qt's Wayland teardown race (exit $status," \
        "wl_proxy_unref's assertion): running it once more"
done
