#!/usr/bin/env bash
# Builds the Windows program: one statically linked 32-bit instalator.exe, cross-compiled with
# Debian's MinGW-w64 (no DLL beside it), and the translators' console tool vorna-int.exe.
#
#   scripts/build-windows.sh [BUILD_DIR]          builds BUILD_DIR/bin/instalator.exe (default
#                                                 BUILD_DIR: build-win)
#   scripts/build-windows.sh --test [BUILD_DIR]   also builds the test suites and runs them, and
#                                                 the end-to-end test, under Wine
#
# Installs the Debian packages it needs when they are missing. The tests run under 32-bit Wine.
# Where the kernel cannot start 32-bit programs at all (some virtual machines lack the 32-bit
# mode), the same sources are also built for 64-bit Windows in BUILD_DIR-x64 and the tests run
# there under 64-bit Wine; the shipped program stays the 32-bit one.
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
        -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON -DVORNA_BUILD_TESTS="$tests"
    cmake --build "$dir" -j "$jobs"
}

if [ "$run_tests" -eq 0 ]; then
    configure_and_build "$build_dir" toolchain-mingw-i686.cmake OFF
    ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
    exit 0
fi

ensure_packages "${TEST_PACKAGES[@]}"
# 32-bit Wine on a kernel that starts 32-bit programs itself. Started through an emulator that a
# binfmt_misc entry hands them to (qemu-i386), Wine's processes die now and then; there, as where
# 32-bit programs cannot start at all, the tests run on the 64-bit build.
runs_i386_natively() {
    local emulator=/proc/sys/fs/binfmt_misc/qemu-i386
    if [ -r "$emulator" ] && grep -qx enabled "$emulator"; then
        return 1
    fi
    /usr/lib/wine/wine --version >/dev/null 2>&1
}
if runs_i386_natively; then
    test_dir=$build_dir
    configure_and_build "$build_dir" toolchain-mingw-i686.cmake ON
else
    echo "This kernel does not start 32-bit programs itself: the tests run on the 64-bit build."
    configure_and_build "$build_dir" toolchain-mingw-i686.cmake OFF
    test_dir=$build_dir-x64
    configure_and_build "$test_dir" toolchain-mingw-x86_64.cmake ON
fi
ls -l "$build_dir/bin/instalator.exe" "$build_dir/bin/vorna-int.exe"
status=0
ctest --test-dir "$test_dir" --output-on-failure -j "$jobs" || status=$?
# The Wine server the tests shared stays up between programs; it goes with them.
scripts/wine-run.sh --kill "$test_dir/tests/os/os_tests.exe"
exit "$status"
