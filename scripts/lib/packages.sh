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

# What every build needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
# What the desktop program needs to build and to show its windows.
GUI_PACKAGES=(qt6-base-dev libgl-dev fonts-dejavu-core)
# What the tests need beyond the build.
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev clang-format xvfb xdotool xauth)
# What the fuzzer's bounded run needs (clang with libFuzzer).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What the benchmark needs: the tools it compares the engine with.
BENCH_PACKAGES=(xdelta3 bsdiff zstd)
# What scripts/screenshots.sh needs to photograph the windows in a virtual X server.
SCREENSHOT_PACKAGES=(xvfb xdotool imagemagick)
