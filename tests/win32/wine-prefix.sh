# Sourced by the Wine tests: a Wine prefix of the test's own in a temporary
# folder ($work), quiet, writing no menu entries, removed at the end; and
# Wine started in it, within a time limit.
command -v wine >/dev/null || { echo "$(basename "$0"): wine is not installed" >&2; exit 1; }
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
    timeout 20 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
if ! timeout 180 wineboot --init >"$work/wineboot.log" 2>&1; then
    echo "$(basename "$0"): Wine itself cannot start here (wineboot failed or took over 180 s):" >&2
    tail -n 20 "$work/wineboot.log" >&2
    exit 1
fi
