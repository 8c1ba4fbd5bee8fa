#!/usr/bin/env bash
# lab-repository-test.sh BUILD-DIR
#
# The administrators' page's local apt repository for a Linux lab, as its
# commands are written (docs/administrators.md), in a temporary folder
# instead of the server's /var/www/html and a machine's /etc/apt: the
# package made by cpack, the repository made of it and served over HTTP on
# 127.0.0.1, and apt, with lists and caches of the test's own, finding
# RefVal there, ready to install it, and fetching the very package. Nothing
# of the system's apt is read or changed but its installed packages.
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
source "$here/../checks.sh"
command -v dpkg-scanpackages >/dev/null ||
    { echo "lab-repository-test.sh: skipped: dpkg-scanpackages (dpkg-dev) is not installed"; exit 77; }
work=$(mktemp -d)
server=
cleanup() {
    [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || cat "$work/cpack.log" >&2
deb=$(ls "$work"/out/refval_*.deb 2>/dev/null | head -n 1)
check "cpack makes a .deb" test -n "$deb"
version=$(dpkg-deb -f "$deb" Version 2>/dev/null)

# block N: the page's N-th sh block after its heading "A Linux lab", as
# this test runs it: no sudo, its folders the test's own.
block() {
    awk -v n="$1" '/^## A Linux lab/ { lab = 1 } lab && /^```sh$/ { b++; if (b == n) { on = 1; next } }
                   on && /^```$/ { exit } on { print }' "$top/docs/administrators.md" |
        sed -e 's/sudo //g' -e "s|/var/www/html|$work/www|g" -e "s|build/release/refval_[^ ]*\\.deb|$deb|g" \
            -e "s|/etc/apt/sources.list.d/refval.list|$work/apt/sources.list|g" \
            -e "s|http://server/|http://127.0.0.1:$port/|g"
}
port=$((20000 + RANDOM % 20000))
commands=$(block 1 | grep -v '^apt install')
check "the page gives the server's commands" test -n "$commands"
(cd "$top" && bash -euo pipefail -c "$commands") >"$work/server.log" 2>&1 || cat "$work/server.log" >&2
check "they make the repository's index, which names RefVal $version" \
    grep -qx "Version: $version" "$work/www/debian/Packages"
(cd "$work/www" && exec python3 -m http.server -b 127.0.0.1 "$port") >/dev/null 2>&1 &
server=$!
for ((i = 0; i < 100; i++)); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# A machine's apt, with lists, caches and sources of the test's own.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
apt=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts="$work/apt/parts"
     -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o Debug::NoLocking=1
     -o APT::Sandbox::User=root)
machine=$(block 2 | sed -n 1p)
check "the page gives the machine's source line" grep -q "tee $work/apt/sources.list" <<<"$machine"
bash -c "$machine" >/dev/null
check "apt update reads the repository" bash -c '"$@" >"'"$work"'/update.log" 2>&1' _ \
    apt-get "${apt[@]}" update || cat "$work/update.log" >&2
candidate=$(apt-cache "${apt[@]}" policy refval 2>/dev/null | sed -n 's/^ *Candidate: //p')
check "apt finds RefVal $version there ($candidate)" test "$candidate" = "$version"
check "and would install it" \
    bash -c '"$@" 2>&1 | grep -q "^Inst refval "' _ apt-get "${apt[@]}" install -s refval
(cd "$work" && apt-get "${apt[@]}" download refval >"$work/download.log" 2>&1) || cat "$work/download.log" >&2
check "the package apt fetches is the one copied there" \
    cmp -s "$deb" "$work/refval_${version}_$(dpkg-deb -f "$deb" Architecture).deb"

checks_done
