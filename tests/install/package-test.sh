#!/usr/bin/env bash
# package-test.sh BUILD-DIR MAINTAINER PROJECT-ENTRY
#
# Makes the Debian package, checks that it depends on the libraries the
# program links (found by dpkg-shlibdeps), that apt can install it here, that
# lintian finds nothing to say about it, that it names the maintainer the
# build was configured with (MAINTAINER), that its changelog has the releases
# of the one at the top, CHANGELOG.md, each signed by the project
# (PROJECT-ENTRY), that its machine-readable copyright file is right, and
# that the program it holds opens its window and works (the program test, on
# the packaged program).
set -uo pipefail
build=$(cd "$1" && pwd)
maintainer=$2
project=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || cat "$work/cpack.log" >&2
deb=$(ls "$work"/out/refval_*.deb 2>/dev/null | head -n 1)
check "cpack makes a .deb" test -n "$deb"
depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 libxcb1; do
    check "it depends on $library" grep -q "$library" <<<"$depends"
done
check "it recommends Qt's translations" \
    bash -c 'dpkg-deb -f "$1" Recommends | grep -q qt6-translations-l10n' _ "$deb"
contents=$(dpkg-deb -c "$deb" 2>/dev/null)
for file in usr/bin/refval usr/share/applications/io.github.refval.RefVal.desktop \
    usr/share/metainfo/io.github.refval.RefVal.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/io.github.refval.RefVal.svg; do
    check "it holds /$file" grep -q "\./$file\$" <<<"$contents"
done
# What apt said is shown only when it refused.
check "apt can install it here" \
    bash -c 'apt-get install -s -q "$1" >"$2" 2>&1' _ "$deb" "$work/apt.log" ||
    cat "$work/apt.log" >&2

# As Debian checks its own packages, down to the pedantic and informational
# tags (a program built without hardening is one). What lintian said is shown
# only when it fails.
check "lintian has nothing to say about it" \
    bash -c 'lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$1" \
        >"$2" 2>&1' _ "$deb" "$work/lintian.log" ||
    cat "$work/lintian.log" >&2

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/refval
version=$(dpkg-deb -f "$deb" Version 2>/dev/null)
check "it names its maintainer, $maintainer" \
    test "$(dpkg-deb -f "$deb" Maintainer 2>/dev/null)" = "$maintainer"
# The releases of the users' changelog at the top, "## 1.0.0 (2026-12-22)",
# newest first, against the package's: the same versions on the same days,
# each signed by the project.
zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - --all --format rfc822 >"$work/entries"
users=$(sed -n 's/^## \([0-9][^ ]*\) (\([0-9-]*\)).*/\1 \2/p' "$here/../../CHANGELOG.md")
package=$(awk '/^Version:/ { version = $2 } /^Date:/ { sub(/^Date: */, ""); print version " " $0 }' \
    "$work/entries" | while read -r release date; do
    echo "$release $(date -u -d "$date" +%F)"
done)
check "CHANGELOG.md's releases are the package changelog's, newest first:
$users
not
$package" test "$users" = "$package"
check "the package's latest release is its version, $version" test "${package%% *}" = "$version"
signers=$(sed -n 's/^Maintainer: //p' "$work/entries" | sort -u)
check "each release in the package's changelog is signed by $project, not '$signers'" \
    test "$signers" = "$project"
check "its copyright file gives LICENSE's terms, machine-readably" \
    /usr/bin/python3 "$here/check-copyright.py" "$doc/copyright" "$here/../../LICENSE"
check "the packaged program works" \
    "$here/../../tools/with-x-server" "$here/../app/program-test.sh" "$work/root/usr/bin/refval" \
    "$build/tests/app/icon_matches" "$here/../../app/icons"

checks_done
