# The Debian packages the project needs, and a way to install the missing ones.
# Sourced by the run and test scripts.

# To build and run the program.
RUN_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev fonts-dejavu-core)

# To build and run every test and benchmark as well.
TEST_PACKAGES=(clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
               xvfb xauth openbox xdotool x11-utils x11-xserver-utils
               desktop-file-utils appstream dpkg-dev)

# ensure_packages PACKAGE...: installs those not yet installed, through apt,
# with sudo unless already root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    local sudo=()
    [[ $(id -u) == 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}
