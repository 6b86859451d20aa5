#!/usr/bin/env bash
# Builds the Windows program: one statically linked 32-bit instalator.exe, cross-compiled with
# Debian's MinGW-w64 (no DLL beside it), and the translators' console tool vorna-int.exe.
#
#   scripts/build-windows.sh [BUILD_DIR]          builds BUILD_DIR/bin/instalator.exe (default
#                                                 BUILD_DIR: build-win)
#   scripts/build-windows.sh --test [BUILD_DIR]   also builds the test suites and runs them, and
#                                                 the end-to-end test, under Wine
#
# Installs the Debian packages it needs when they are missing. The tests run on the program that
# ships, the 32-bit build, under 32-bit Wine. Where the kernel cannot start 32-bit programs (some
# virtual machines lack the 32-bit mode), they are started through qemu-i386, which this script
# sets up (as root, or through sudo) and which makes Wine much slower.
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
    local tests=$1
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
        -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON -DVORNA_BUILD_TESTS="$tests"
    cmake --build "$build_dir" -j "$jobs"
}

if [ "$run_tests" -eq 0 ]; then
    configure_and_build OFF
    ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
    exit 0
fi

ensure_packages "${TEST_PACKAGES[@]}"
ensure_i386_programs_run
# One Wine server for the whole run, test discovery during the build included: starting one takes
# seconds, under qemu-i386 many. It is ended at the end.
export VORNA_WINE_PERSIST=${VORNA_WINE_PERSIST:-600}
end_wine() {
    local program=$build_dir/tests/os/os_tests.exe
    if [ -f "$program" ]; then
        scripts/wine-run.sh --kill "$program"
    fi
}
trap end_wine EXIT
configure_and_build ON
ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
ctest_options=(--output-on-failure -j "$jobs")
if grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
    # Under qemu-i386 7.2 a Wine process with two threads now and then crashes or hangs, the
    # emulator's fault and not the program's (README, "Windows"; scripts/emulator-probe.sh shows
    # it): a test that fails runs again, up to three times in all, and none waits more than two
    # minutes (the end-to-end tests set longer times of their own). A real fault fails every time.
    ctest_options+=(--repeat until-pass:3 --timeout 120)
fi
ctest --test-dir "$build_dir" "${ctest_options[@]}"
