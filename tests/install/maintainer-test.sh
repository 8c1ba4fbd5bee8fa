#!/usr/bin/env bash
# maintainer-test.sh PROJECT-ENTRY
#
# The Debian package's maintainer as a builder's environment names it, the
# way Debian's dch reads DEBFULLNAME, NAME, DEBEMAIL and EMAIL; the project's
# entry (PROJECT-ENTRY) where none is set; and a value Debian would refuse
# stopping the configure with a message that says how to set it.
set -uo pipefail
project=$1
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
module=$top/cmake/DebianMaintainer.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$top/tests/checks.sh"

# found VAR=VALUE...: the maintainer a build would take in an environment
# holding only those variables.
found() {
    env -i PATH="$PATH" "$@" cmake "-DFALLBACK=$project" -P "$module" 2>&1
}

# environment (one argument, words split) | maintainer found
cases=(
    "|$project"
    "DEBFULLNAME=Jane_Roe DEBEMAIL=jane@school.example.org|Jane Roe <jane@school.example.org>"
    "DEBEMAIL=Jane_Roe_<jane@school.example.org>|Jane Roe <jane@school.example.org>"
    "DEBFULLNAME=Jane_Roe DEBEMAIL=Other_<jane@school.example.org>|Jane Roe <jane@school.example.org>"
    "NAME=Sam_Poe EMAIL=sam@lab.example.net|Sam Poe <sam@lab.example.net>"
    "EMAIL=Sam_Poe_<sam@lab.example.net>|Sam Poe <sam@lab.example.net>"
    "DEBEMAIL=jane@school.example.org EMAIL=sam@lab.example.net DEBFULLNAME=Jane_Roe|Jane Roe <jane@school.example.org>"
    "DEBFULLNAME=Jane_Roe|$project"
)
for row in "${cases[@]}"; do
    environment=${row%%|*} expected=${row#*|}
    # Underscores stand for the spaces inside a value.
    read -ra vars <<<"$environment"
    vars=("${vars[@]//_/ }")
    got=$(found "${vars[@]}")
    check "with ${environment:-nothing set}: '$expected', not '$got'" test "$got" = "$expected"
done

# An address without a name takes the builder's full name from the password
# file, as dch does; root's, or none, gives the project's entry, with a
# warning that says how to name oneself.
gecos=$(getent passwd "$(id -un)" | cut -d: -f5 | cut -d, -f1)
got=$(found EMAIL=sam@lab.example.net)
if [[ -n $gecos && $gecos != root ]]; then
    check "an address alone takes the password file's name '$gecos', not '$got'" \
        test "$got" = "$gecos <sam@lab.example.net>"
else
    check "an address alone, the password file's name being '$gecos', gives the project's entry" \
        test "$(tail -n 1 <<<"$got")" = "$project"
    check "with a warning saying how to name oneself, not '$got'" \
        grep -q 'Set.*-DREFVAL_DEBIAN_MAINTAINER=' <<<"$(tr -s ' \n' '  ' <<<"$got")"
fi

# What Debian would refuse, given as the setting, stops the configure, saying
# how to set it, before anything is built.
for bad in 'jane@school.example.org' 'Jane Roe' 'Jane Roe <jane>' 'Jane <a@b.org>, Sam <c@d.org>' \
    '<jane@school.example.org>' 'Roe, Jane <jane@school.example.org>' 'root <root@lab.example.net>' \
    'Lab <root@lab.example.net>'; do
    # CMake wraps its messages: one line again.
    out=$(cmake "-DREFVAL_DEBIAN_MAINTAINER=$bad" -P "$module" 2>&1)
    status=$?
    out=$(tr -s ' \n' '  ' <<<"$out")
    check "'$bad' is refused" test $status -ne 0
    check "saying how to set it for '$bad'" grep -q 'Set.*-DREFVAL_DEBIAN_MAINTAINER=' <<<"$out"
done

# Through a real configure: what a school's environment names reaches the
# package cpack would make; a bad one, perhaps set for other tools, warns and
# leaves the project's entry, and never stops the program's build.
out=$(env DEBFULLNAME='Jane Roe' DEBEMAIL='jane@school.example.org' \
    cmake -S "$top" -B "$work/school" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF 2>&1)
check "a configure with DEBFULLNAME and DEBEMAIL set succeeds" test $? -eq 0 || echo "$out" >&2
check "and the package names Jane Roe <jane@school.example.org> as its maintainer" \
    grep -qF 'set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jane Roe <jane@school.example.org>")' \
    "$work/school/CPackConfig.cmake"
out=$(env DEBFULLNAME='Jane Roe' DEBEMAIL='jane@nowhere' \
    cmake -S "$top" -B "$work/build" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF 2>&1)
status=$?
out=$(tr -s ' \n' '  ' <<<"$out")
check "a configure with DEBEMAIL=jane@nowhere succeeds" test $status -eq 0 || echo "$out" >&2
check "warning that it names \"Jane Roe <jane@nowhere>\", saying how to mend it" \
    grep -q 'Warning.*"Jane Roe <jane@nowhere>".*Set.*-DREFVAL_DEBIAN_MAINTAINER=' <<<"$out" ||
    echo "$out" >&2
check "and the package names the project's entry" \
    grep -qF "set(CPACK_DEBIAN_PACKAGE_MAINTAINER \"$project\")" "$work/build/CPackConfig.cmake"
out=$(cmake -S "$top" -B "$work/given" -DBUILD_TESTING=OFF -DREFVAL_BENCHMARKS=OFF \
    '-DREFVAL_DEBIAN_MAINTAINER=Jane Roe <jane@nowhere>' 2>&1)
check "given as the setting, it stops the configure" test $? -ne 0

checks_done
