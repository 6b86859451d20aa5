# Installs the Debian packages that are missing, with one apt-get run. Sourced by the scripts.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Makes dpkg install packages of a foreign architecture too (Wine's 32-bit half is i386); the next
# ensure_packages then updates the package lists.
ensure_architecture() {
    local arch=$1
    if [ "$(dpkg --print-architecture)" = "$arch" ] ||
        dpkg --print-foreign-architectures | grep -qx "$arch"; then
        return 0
    fi
    echo "Adding the package architecture $arch"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo dpkg --add-architecture "$arch"
    $sudo apt-get update -q
}

# What every build needs (CLI11, header only, parses the command line of both programs).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libcli11-dev)
# What the desktop program needs to build and to show its windows: Qt, a font, the free
# "MS Sans Serif" the windows were designed with (fonts-wine), and rsvg-convert for the icon.
GUI_PACKAGES=(qt6-base-dev libgl-dev fonts-dejavu-core fonts-wine librsvg2-bin)
# What the tests need beyond the build (desktop-file-utils and GLib's gio check and start the
# desktop entry).
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev clang-format xvfb xdotool xauth
    desktop-file-utils libglib2.0-bin)
# What the fuzzer's bounded run needs (clang with libFuzzer).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What the benchmark needs: the tools it compares the engine with.
BENCH_PACKAGES=(xdelta3 bsdiff zstd)
# What scripts/screenshots.sh needs to photograph the windows in a virtual X server.
SCREENSHOT_PACKAGES=(xvfb xdotool imagemagick)
# What the Windows build and its tests under Wine need (ensure_architecture i386 first): the
# MinGW-w64 cross compilers, GoogleTest's sources, rsvg-convert and ImageMagick for the icon,
# Wine with the fonts and X extensions it recommends, and a window manager so that Wine's
# windows take key presses under Xvfb.
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest librsvg2-bin
    wine wine64 wine32:i386 fonts-wine libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1
    libxcomposite1 libxfixes3 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
    xvfb xdotool xauth openbox imagemagick zip)
# What scripts/window-cost.sh needs to time a run through the real window.
WINDOW_COST_PACKAGES=(xvfb xdotool xauth strace)
