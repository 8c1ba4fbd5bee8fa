# Sourced by the Wine tests: a Wine prefix of the test's own in a temporary
# folder ($work), quiet, writing no menu entries, removed at the end; and
# Wine started in it, within a time limit.
# Where Wine is missing or cannot start, the test says so and exits 77: skipped.
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed"; exit 77; }
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
    timeout 20 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
if ! timeout 180 wineboot --init >"$work/wineboot.log" 2>&1; then
    tail -n 20 "$work/wineboot.log" >&2
    echo "SKIPPED: Wine itself cannot start here (wineboot failed or took over 180 s)"
    exit 77
fi

# The window's face, "MS Sans Serif", pinned to a font whose text height the
# drivers know, DejaVu Sans: at 96 dpi it measures 13, as the layout was made
# for. Called by the tests that look at the window.
pin_window_face() {
    timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' \
        /t REG_SZ /d 'DejaVu Sans' /f >/dev/null 2>&1
}
