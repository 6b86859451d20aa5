#!/usr/bin/env bash
# Builds and runs every test: the format and lint checks, a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers' bounded runs, the Windows build
# under Wine, and the release made of the normal and the Windows builds. Installs missing Debian
# packages first.
#
# Each configuration is built once and the later steps take it as it is (the release test takes
# build/release and build/windows). What does not need the cores runs beside what does: the
# Debian roots of the release test are fetched while the programs build, and the fuzzers run as
# many at once as there are cores. Each step says how long it took when it ends, and the command
# ends with the table of its steps (docs/performance.md: what they cost on 2 and on 8 cores).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
    "${LINT_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${ROOTS_PACKAGES[@]}"

jobs=$(nproc)
steps=()
# step NAME COMMAND...: one step of the command, timed by the command's own clock.
step() {
    local name=$1 begin=$SECONDS
    shift
    echo "== $name"
    "$@"
    steps+=("$name|$((SECONDS - begin))")
    echo "== $name: $((SECONDS - begin)) s"
}
times_table() {
    local entry
    echo "== times on $jobs cores"
    for entry in "${steps[@]}"; do
        printf '   %-34s %5d s\n' "${entry%|*}" "${entry##*|}"
    done
    printf '   %-34s %5d s\n' total "$SECONDS"
}

# The release test's Debian roots (build/roots/, kept for later runs) come from Debian's registry
# while the builds take the cores.
mkdir -p build
roots_log=build/roots-fetch.log
# In a process group of its own, so that a run that stops early ends debootstrap with it.
setsid tests/release/make_roots.sh bullseye trixie >"$roots_log" 2>&1 &
roots_pid=$!
end_roots() {
    if [ -n "$roots_pid" ]; then kill -- "-$roots_pid" 2>/dev/null || true; fi
}
trap end_roots EXIT
wait_roots() {
    local pid=$roots_pid
    roots_pid=
    wait "$pid" || {
        cat "$roots_log" >&2
        return 1
    }
}

lint() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    tests/lint/shellcheck.sh
    tests/lint/relative_includes.sh
    tests/lint/relative_includes_test.sh
}

# build DIR CMAKE_OPTIONS...: configures and builds DIR with every core.
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}
run_tests() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
}
sanitized() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$@"
}

# The fuzzers' bounded runs (fuzz/fuzzers.txt: each one's seconds, seed corpus and options), each
# from a copy of its seed corpus, as many at once as there are cores (each fuzzer is one process
# on one core). libFuzzer exits non-zero on a crash, a hang, a leak or a mismatch; a fuzzer that
# fails shows the end of its log (build/fuzz/NAME.log). In a subshell of its own, so that wait -n
# waits for the fuzzers only, not for the roots' fetch.
fuzz_one() {
    local fuzzer=$1 seconds=$2 corpus=$3 options=$4 log=build/fuzz/$1.log
    rm -rf "build/fuzz/$corpus" && cp -r "fuzz/$corpus" "build/fuzz/$corpus"
    # shellcheck disable=SC2086  # the options column holds several options, split on blanks
    if ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz/$fuzzer" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=1024 $options "build/fuzz/$corpus" </dev/null >"$log" 2>&1; then
        echo "   $fuzzer: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n1)"
    else
        echo "FAIL $fuzzer ($log):" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}
fuzz_all() (
    local fuzzer seconds corpus options running=0 failed=0
    while read -r fuzzer seconds corpus options; do
        case $fuzzer in '' | '#'*) continue ;; esac
        if [ "$running" -ge "$jobs" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
        fuzz_one "$fuzzer" "$seconds" "$corpus" "$options" &
        running=$((running + 1))
    done <fuzz/fuzzers.txt
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    exit "$failed"
)

step "format and lint checks" lint
step "build build/release" build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "test build/release" run_tests build/release
step "build build/sanitize" build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON
step "test build/sanitize" sanitized run_tests build/sanitize
step "build build/fuzz" build build/fuzz -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_FUZZ=ON -DVORNA_BUILD_TESTS=OFF \
    -DVORNA_BUILD_GUI=OFF
step "fuzz ($jobs at once)" fuzz_all

# The Windows program: the static 32-bit build, then the engine's tests and the end-to-end run in
# real windows under Wine (Xvfb and a window manager are started by the test itself).
step "windows: build and test build/windows" ./scripts/build-windows.sh --test build/windows

# The release script on the two builds above: its files, archives unpacked, the one-file
# installers run, signed too; the shipped programs built again in other folders, so that the
# release is checked to be the same bytes; the one Linux file on this machine and in Debian 11
# and 13 roots (fetched beside the builds above, kept in build/roots/).
ensure_packages "${RELEASE_PACKAGES[@]}" "${SIGN_TEST_PACKAGES[@]}" "${BUNDLE_PACKAGES[@]}"
ensure_backports_packages "${SIGN_PACKAGES[@]}"
step "roots (the rest of their fetch)" wait_roots
step "release" bash tests/release/check_release.sh build/release build/windows
times_table
