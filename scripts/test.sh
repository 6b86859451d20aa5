#!/usr/bin/env bash
# Builds and runs every test: the format check, a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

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

# The fuzzer's bounded run: engine against reference on arbitrary scripts for a minute, from a
# copy of the seed corpus. libFuzzer exits non-zero on a crash, a hang, a leak or a mismatch.
echo "== fuzz build/fuzz"
ensure_packages "${FUZZ_PACKAGES[@]}"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNA_FUZZ=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=OFF
cmake --build build/fuzz -j "$jobs" --target patch_fuzzer make_fuzzer backup_fuzzer \
    checksum_list_fuzzer originals_list_fuzzer payload_fuzzer key_values_fuzzer wine_registry_fuzzer
rm -rf build/fuzz/corpus && cp -r fuzz/corpus build/fuzz/corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/patch_fuzzer -max_total_time=60 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 build/fuzz/corpus
# The round trip of vorna-int make against the reference, for 30 seconds.
rm -rf build/fuzz/make-corpus && cp -r fuzz/make-corpus build/fuzz/make-corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/make_fuzzer -max_total_time=30 -timeout=10 \
    -rss_limit_mb=1024 -max_len=8192 build/fuzz/make-corpus
# The backup's reader, on arbitrary bytes and on valid backups mutated, for 30 seconds.
rm -rf build/fuzz/backup-corpus && cp -r fuzz/backup-corpus build/fuzz/backup-corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/backup_fuzzer -max_total_time=30 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 build/fuzz/backup-corpus
# The int folder's list of checksums, for 30 seconds.
rm -rf build/fuzz/checksum-list-corpus && cp -r fuzz/checksum-list-corpus build/fuzz/checksum-list-corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/checksum_list_fuzzer -max_total_time=30 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 build/fuzz/checksum-list-corpus
# The originals' list (puvodni.sha256), for 20 seconds.
rm -rf build/fuzz/originals-list-corpus && cp -r fuzz/originals-list-corpus build/fuzz/originals-list-corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/originals_list_fuzzer -max_total_time=20 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 build/fuzz/originals-list-corpus
# The one-file installer's payload, both versions, for 20 seconds.
rm -rf build/fuzz/payload-corpus && cp -r fuzz/payload-corpus build/fuzz/payload-corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/payload_fuzzer -max_total_time=20 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 build/fuzz/payload-corpus
# The finder's readers of Steam's KeyValues and of Wine's registry files, for 25 seconds each.
for corpus in key-values wine-registry; do
    rm -rf "build/fuzz/$corpus-corpus" && cp -r "fuzz/$corpus-corpus" "build/fuzz/$corpus-corpus"
    ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz/${corpus//-/_}_fuzzer" -max_total_time=25 \
        -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 "build/fuzz/$corpus-corpus"
done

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
