# The checks of the shell tests: sourced by each, it counts what passed and
# what failed, and prints the count as the test's last line.
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...: runs the command, counts it, and fails with it
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        return 0
    fi
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
    return 1
}

checks_done() {  # prints the count; fails when any check did
    echo "$passed passed, $failed failed"
    [[ $failed == 0 ]]
}
