#!/usr/bin/env bash
# Builds the Windows program: one statically linked 32-bit instalator.exe, cross-compiled with
# Debian's MinGW-w64 (no DLL beside it), and the translators' console tool vorna-int.exe.
#
#   scripts/build-windows.sh [BUILD_DIR]          builds BUILD_DIR/bin/instalator.exe (default
#                                                 BUILD_DIR: build-win)
#   scripts/build-windows.sh --test [BUILD_DIR]   also builds the test suites and runs them, and
#                                                 the end-to-end test, under Wine
#
# VORNA_TRANSLATOR_EMAIL=ADDR sets the translator's contact that the note names (the CMake
# setting of the same name; without it the build folder keeps its own). Installs the Debian
# packages it needs when they are missing. The tests run on the program that ships, the 32-bit
# build, under 32-bit Wine, where the kernel starts 32-bit programs; see below for the machines
# where it cannot.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

run_tests=0
if [ "${1:-}" = "--test" ]; then
    run_tests=1
    shift
fi
build_dir=${1:-build-win}
jobs=$(nproc)

ensure_architecture i386
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

configure_and_build() {
    local dir=$1 toolchain=$2 tests=$3
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON -DVORNA_BUILD_TESTS="$tests" \
        ${VORNA_TRANSLATOR_EMAIL:+"-DVORNA_TRANSLATOR_EMAIL=$VORNA_TRANSLATOR_EMAIL"}
    cmake --build "$dir" -j "$jobs"
}

# The programs that ship start on Windows XP: they import nothing that came later. The 32-bit
# test build checks it as one of its tests; a build without them checks it here.
check_imports() {
    local dir=$1
    bash tests/app/check_imports.sh i686-w64-mingw32-objdump tests/app/windows-xp-imports.txt \
        "$dir/bin/instalator.exe" "$dir/bin/vorna-int.exe"
}

if [ "$run_tests" -eq 0 ]; then
    configure_and_build "$build_dir" toolchain-mingw-i686.cmake OFF
    check_imports "$build_dir"
    ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
    exit 0
fi

ensure_packages "${TEST_PACKAGES[@]}"
# The names-and-holds test runs the program under the code pages 1250 and 1252.
ensure_locales cs_CZ en_US
# The build the tests run on: the 32-bit build that ships. Where the kernel cannot start 32-bit
# programs itself (a virtual machine without the 32-bit mode), they are started through
# qemu-i386, version 10 or later (from Debian 12's backports: docs/windows.md), which this
# sets up. VORNA_WINDOWS_TESTS=x64 runs the tests on a 64-bit build of the same sources instead,
# in BUILD_DIR-x64 under 64-bit Wine; so does a machine where the emulator cannot be set up.
runs_i386_natively() {
    if grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
        return 1  # handed to the emulator before the kernel's own loader is asked
    fi
    /lib/ld-linux.so.2 --help >/dev/null 2>&1
}
test_dir=$build_dir
toolchain="toolchain-mingw-i686.cmake"
emulated=0
if [ "${VORNA_WINDOWS_TESTS:-}" != x64 ] && ! runs_i386_natively; then
    if ensure_i386_programs_run && qemu_keeps_descriptors_per_thread; then
        emulated=1
    else
        echo "No faithful qemu-i386 here: the tests run on the 64-bit build." >&2
        VORNA_WINDOWS_TESTS=x64
    fi
fi
if [ "${VORNA_WINDOWS_TESTS:-}" = x64 ]; then
    configure_and_build "$build_dir" toolchain-mingw-i686.cmake OFF
    check_imports "$build_dir"
    test_dir=$build_dir-x64
    toolchain="toolchain-mingw-x86_64.cmake"
fi
# One Wine server for the whole run, test discovery during the build included: starting one takes
# seconds, under qemu-i386 many. It is ended at the end.
export VORNA_WINE_PERSIST=${VORNA_WINE_PERSIST:-600}
end_wine() {
    local program=$test_dir/tests/os/os_tests.exe
    if [ -f "$program" ]; then
        scripts/wine-run.sh --kill "$program"
    fi
}
trap end_wine EXIT
configure_and_build "$test_dir" "$toolchain" ON
ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
ctest_options=(--output-on-failure -j "$jobs")
if [ "$emulated" -eq 1 ]; then
    # An emulated Wine is slow to start and has been seen to hang: a test that fails runs again,
    # up to three times in all, and none waits more than two minutes (the end-to-end tests set
    # longer times of their own). A real fault fails every time.
    ctest_options+=(--repeat until-pass:3 --timeout 120)
fi
ctest --test-dir "$test_dir" "${ctest_options[@]}"
