#!/usr/bin/env bash
# install-test.sh BUILD-DIR
#
# Installs the build into a temporary prefix and checks that it is laid out
# as a Linux desktop program: the program, a valid desktop entry, the icon in
# the hicolor theme as SVG and PNG in the usual sizes, valid AppStream data,
# and a manual page that man finds.
set -uo pipefail
build=$1
id=io.github.refval.RefVal
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# The width and height a PNG file says it has, as "WxH".
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
check "the program is in bin/" test -x "$prefix/bin/refval"
desktop=$prefix/share/applications/$id.desktop
check "the desktop entry is there" test -f "$desktop"
check "desktop-file-validate accepts it" desktop-file-validate "$desktop"
check "it starts the installed program" grep -qx 'Exec=refval' "$desktop"
check "it names the installed icon" grep -qx "Icon=$id" "$desktop"
check "and the program's window class" grep -qx "StartupWMClass=refval" "$desktop"
icons=$prefix/share/icons/hicolor
check "the scalable icon is SVG" grep -q '<svg' "$icons/scalable/apps/$id.svg"
for size in 16 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    check "a ${size}x${size} PNG icon" test "$(png_size "$png" 2>/dev/null)" = "${size}x${size}"
done
metainfo=$prefix/share/metainfo/$id.metainfo.xml
check "appstreamcli validate accepts the metadata" appstreamcli validate --no-net "$metainfo"
check "the metadata launches the desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "man finds the manual page" \
    test "$(MANPATH=$prefix/share/man man -w refval)" = "$prefix/share/man/man1/refval.1.gz"

checks_done
