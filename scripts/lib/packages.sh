# shellcheck shell=bash disable=SC2034  # the package lists are read by the scripts that source this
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

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Makes sure that 32-bit x86 programs start (32-bit Wine is one). Some kernels cannot start them
# at all ("Exec format error": a virtual machine without the 32-bit mode); there the kernel is
# taught to start them through Debian's user-mode emulator, qemu-i386, registered for i386 ELF
# programs with binfmt_misc (mounted first if it is not). The registration lasts until the
# machine restarts. Where the kernel runs them itself, nothing is done. Call it once the i386
# loader is installed (wine32:i386 brings it).
#
# qemu-i386 before version 10 (Debian 12's own is 7.2) keeps the TLS descriptors of
# set_thread_area once per process, where Linux keeps them per thread: 32-bit Wine's threads then
# run on one another's state and its processes crash or hang (docs/windows.md;
# scripts/measure/emulator-probe.sh). Debian 12's backports carry version 10, which keeps them per
# thread: it is installed from there, and registered anew (the kernel keeps the file it was
# given open, so an emulator replaced on disk stays the old one until then).
ensure_i386_programs_run() {
    local probe=/lib/ld-linux.so.2
    local misc=/proc/sys/fs/binfmt_misc
    if ! grep -qsx enabled "$misc/qemu-i386" && "$probe" --help >/dev/null 2>&1; then
        return 0  # the kernel's own
    fi
    echo "This kernel cannot start 32-bit programs: they will run through qemu-i386"
    ensure_packages "${EMULATOR_PACKAGES[@]}"
    local fresh=0
    if ! qemu_keeps_descriptors_per_thread; then
        install_emulator_from_backports
        fresh=1
    fi
    if ! mountpoint -q "$misc"; then
        as_root mount -t binfmt_misc binfmt_misc "$misc"
    fi
    if [ -e "$misc/qemu-i386" ] && { [ "$fresh" -eq 1 ] ||
        ! grep -qsx 'interpreter /usr/bin/qemu-i386' "$misc/qemu-i386"; }; then
        echo -1 | as_root tee "$misc/qemu-i386" >/dev/null
    fi
    if [ -e "$misc/qemu-i386" ]; then
        echo 1 | as_root tee "$misc/qemu-i386" >/dev/null  # registered, but perhaps disabled
    else
        # The kernel reads the \x escapes itself: ELF class 32, little-endian, machine 3 (i386).
        printf '%s\n' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' |
            as_root tee "$misc/register" >/dev/null
    fi
    if ! "$probe" --help >/dev/null 2>&1; then
        echo "32-bit programs still do not start (is $misc/qemu-i386 enabled?)" >&2
        return 1
    fi
}

# Makes the UTF-8 locales named (cs_CZ en_US ...) where they are missing: Wine takes its ANSI code
# page from LANG (cs_CZ.UTF-8 gives 1250, en_US.UTF-8 1252) only when the locale exists.
ensure_locales() {
    local name
    for name in "$@"; do
        if ! locale -a 2>/dev/null | grep -qix "$name.utf-\?8"; then
            ensure_packages locales
            as_root localedef -i "$name" -f UTF-8 "$name.UTF-8"
        fi
    done
}

# Whether the installed qemu-i386 is of version 10 or later.
qemu_keeps_descriptors_per_thread() {
    local major
    major=$(/usr/bin/qemu-i386 --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p')
    [ -n "$major" ] && [ "$major" -ge 10 ]
}

install_emulator_from_backports() {
    if ! grep -qs '^VERSION_CODENAME=bookworm$' /etc/os-release; then
        echo "qemu-i386 before version 10: 32-bit Wine's threads will not run faithfully" >&2
        return 0
    fi
    add_bookworm_backports "qemu-user 10"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -t bookworm-backports qemu-user
}

# Debian 12's backports among the package sources (FOR says what for), and the lists updated.
add_bookworm_backports() {
    if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        echo "Adding Debian's bookworm-backports for $1"
        echo "deb http://deb.debian.org/debian bookworm-backports main" |
            as_root tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
    fi
    as_root apt-get update -q
}

# Installs the packages that are missing from Debian 12's backports (elsewhere from the system's
# own sources).
ensure_backports_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    if ! grep -qs '^VERSION_CODENAME=bookworm$' /etc/os-release; then
        ensure_packages "${missing[@]}"
        return
    fi
    add_bookworm_backports "${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -t bookworm-backports "${missing[@]}"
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

# What every build needs (CLI11, header only, parses the command line of vorna-int; xxHash's
# header gives the backup's and the payload's checksum).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libcli11-dev libxxhash-dev)
# What the desktop program needs to build and to show its windows: Qt, a font, the free
# "MS Sans Serif" the windows were designed with (fonts-wine), rsvg-convert for the icon, and
# zstd's static library for the launcher of the one Linux file (src/launcher).
GUI_PACKAGES=(qt6-base-dev libgl-dev fonts-dejavu-core fonts-wine librsvg2-bin libzstd-dev)
# What scripts/release/bundle.sh needs to make the one Linux file: run paths, compression,
# sections, and the X cursor library that Qt opens itself.
BUNDLE_PACKAGES=(patchelf zstd binutils libxcursor1)
# What the release test needs to try the one Linux file in Debian 11 and 13 roots.
ROOTS_PACKAGES=(debootstrap xvfb xdotool xauth)
# What the tests need beyond the build (desktop-file-utils and GLib's gio check and start the
# desktop entry).
# The players' disks: exFAT and NTFS through FUSE, FAT through the kernel's driver in a virtual
# machine (qemu, busybox; the kernel package is fetched by the test); xmessage and ImageMagick for
# the launcher's box.
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev clang-format xvfb xdotool xauth
    desktop-file-utils libglib2.0-bin exfat-fuse exfatprogs ntfs-3g qemu-system-x86 busybox-static
    file x11-utils imagemagick)
# What the fuzzer's bounded run needs (clang with libFuzzer).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What the benchmark needs: the tools it compares the engine with.
BENCH_PACKAGES=(xdelta3 bsdiff zstd)
# What checks the shell scripts (scripts/test.sh runs shellcheck over scripts/ and tests/).
LINT_PACKAGES=(shellcheck)
# What scripts/measure/screenshots.sh needs to photograph the windows in a virtual X server.
SCREENSHOT_PACKAGES=(xvfb xdotool imagemagick)
# What the Windows build and its tests under Wine need (ensure_architecture i386 first): the
# MinGW-w64 cross compilers, GoogleTest's sources, rsvg-convert and ImageMagick for the icon,
# Wine with the fonts and X extensions it recommends, and a window manager so that Wine's
# windows take key presses under Xvfb. wine64 brings the native wineserver that serves the
# 32-bit programs too; wine32-preloader reserves 32-bit Wine's memory before anything else takes
# it (without it, 32-bit Wine under qemu-i386 cannot map its shared memory: "failed to map the
# shared user data: c0000018").
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest librsvg2-bin
    wine wine64 wine32:i386 wine32-preloader:i386 fonts-wine libxrender1 libxrandr2 libxi6
    libxcursor1 libxinerama1 libxcomposite1 libxfixes3 libxrender1:i386 libxrandr2:i386
    libxi6:i386 libxcursor1:i386 xvfb xdotool xauth openbox imagemagick zip)
# What starts 32-bit programs where the kernel cannot (ensure_i386_programs_run).
EMULATOR_PACKAGES=(qemu-user)
# What scripts/measure/window-cost.sh needs to time a run through the real window.
WINDOW_COST_PACKAGES=(xvfb xdotool xauth strace libx11-dev libxtst-dev libxdamage-dev)
# What scripts/release/release.sh and its test need: the archivers, both systems' strip (binutils
# and MinGW's), and file, which tells a stripped program.
RELEASE_PACKAGES=(zip unzip binutils binutils-mingw-w64-i686 file)
# What signs the Windows one file (scripts/release/release.sh with VORNA_SIGN_CERT and
# VORNA_SIGN_KEY; from Debian 12's backports, ensure_backports_packages), and what makes and checks
# the test's certificate.
SIGN_PACKAGES=(osslsigncode)
SIGN_TEST_PACKAGES=(openssl)
