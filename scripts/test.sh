#!/usr/bin/env bash
# Builds and runs every test: the format check, a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== format and lint checks"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
ensure_packages "${LINT_PACKAGES[@]}"
tests/lint/shellcheck.sh
tests/lint/relative_includes.sh
tests/lint/relative_includes_test.sh

jobs=$(nproc)
run_suite() {
    local dir=$1
    shift
    echo "== build $dir"
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
    echo "== test $dir"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON

# The fuzzers' bounded runs (fuzz/fuzzers.txt: each one's seconds, seed corpus and options), each
# from a copy of its seed corpus. libFuzzer exits non-zero on a crash, a hang, a leak or a mismatch.
echo "== fuzz build/fuzz"
ensure_packages "${FUZZ_PACKAGES[@]}"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNA_FUZZ=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=OFF
cmake --build build/fuzz -j "$jobs" --target vorna_fuzzers
while read -r fuzzer seconds corpus options; do
    case $fuzzer in '' | '#'*) continue ;; esac
    rm -rf "build/fuzz/$corpus" && cp -r "fuzz/$corpus" "build/fuzz/$corpus"
    # shellcheck disable=SC2086  # the options column holds several options, split on blanks
    ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=1024 $options "build/fuzz/$corpus" </dev/null
done <fuzz/fuzzers.txt

# The Windows program: the static 32-bit build, then the engine's tests and the end-to-end run in
# real windows under Wine (Xvfb and a window manager are started by the test itself).
echo "== windows"
./scripts/build-windows.sh --test build/windows

# The release script on the two builds above: its files, archives unpacked, the one-file
# installers run, signed too; the shipped programs built again in other folders, so that the
# release is checked to be the same bytes; the one Linux file on this machine and in Debian 11
# and 13 roots (made once by debootstrap, kept in build/roots/).
echo "== release"
ensure_packages "${RELEASE_PACKAGES[@]}" "${SIGN_TEST_PACKAGES[@]}" "${BUNDLE_PACKAGES[@]}" \
    "${ROOTS_PACKAGES[@]}"
ensure_backports_packages "${SIGN_PACKAGES[@]}"
bash tests/release/check_release.sh build/release build/windows
