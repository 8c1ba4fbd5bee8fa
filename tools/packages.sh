# The Debian packages the project needs, and a way to install the missing ones.
# Sourced by the run and test scripts.

# To build and run the program.
# Qt's translations give its own texts (an edit's menu) the desktop's language.
# libxkbcommon-dev: Qt's CMake files look for it on every configure (for a
# part of Qt the program does not use) and print "Could NOT find XKB" without.
RUN_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libxkbcommon-dev
              fonts-dejavu-core qt6-translations-l10n)

# To build and run every test and benchmark as well.
# clang-format checks the code's layout against .clang-format.
# A screen reader (Orca) and AT-SPI from outside: a session bus, the
# accessibility bus and its Python client. The icons and the screenshot,
# made again by the tests, and weston's output read back by the field's
# Wayland test: librsvg2-bin, imagemagick.
TEST_PACKAGES=(clang clang-format libclang-rt-14-dev libgtest-dev libbenchmark-dev
               xvfb xauth openbox xdotool x11-utils x11-xserver-utils
               desktop-file-utils appstream dpkg-dev lintian python3-debian weston qt6-wayland
               orca at-spi2-core dbus-daemon python3-pyatspi librsvg2-bin imagemagick python3)

# To cross-build the 32-bit Windows program, package it (NSIS), sign it
# (osslsigncode, with a throwaway certificate from openssl in the test), read
# the installer's resources (7z) and test it
# under Wine (wine32 is an i386 package: see ensure_i386); the MSI is made by
# wixl, read back by msiinfo (both of msitools, in two packages) and
# installed by Wine's msiexec.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 wine wine32:i386 nsis wixl msitools osslsigncode openssl
    p7zip-full)

# To build the web page (Emscripten) and test it in headless Chromium;
# node and npm come from Debian where the machine has none of its own. The
# teachers' recipe is tried on Debian's web servers (each started by the
# test on a port of its own, never as the system's service) and read with
# curl; the page is tested on them with their defaults too (media-types: the
# types apache2 reads).
WEB_PACKAGES=(emscripten chromium firefox-esr webkit2gtk-driver fonts-dejavu-core
              nginx apache2 lighttpd lighttpd-mod-deflate busybox curl media-types)

# ensure_node: node and npm, Debian's where there are none.
ensure_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    ensure_packages nodejs npm
}

# ensure_i386: lets apt install i386 packages, as wine32 is.
ensure_i386() {
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    as_root dpkg --add-architecture i386 || return
    # The package lists must be read again for the new architecture.
    as_root apt-get update -q
}

# ensure_packages PACKAGE...: installs those not yet installed, through apt,
# with sudo unless already root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q || return
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

# as_root COMMAND...: runs the command as root: as it is when root already,
# through sudo otherwise. A user without sudo (a minimal Debian has none) is
# told what to do instead, and the script stops there.
as_root() {
    if [[ $(id -u) == 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "$(basename "$0"): this needs root, and sudo is not installed: $*" >&2
        echo "  Run it as root (su -c \"$*\"), or as root install sudo and let $(id -un) use it" >&2
        echo "  (apt-get install sudo && adduser $(id -un) sudo), then run this script again." >&2
        return 1
    fi
}
