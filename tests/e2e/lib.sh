# What both end-to-end scripts of the Linux program share: a scratch folder `work`, an X server of
# their own (DISPLAY exported), `fail` with the program's output, and on exit the program
# (`app_pid`, set by the caller while it runs), the X server and the folder ended. Sourced.

e2e_folder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$e2e_folder/../../scripts/lib/xvfb.sh"

# Under the sanitizer build: leaks that system libraries leave in a real X session are not ours.
export LSAN_OPTIONS="suppressions=$e2e_folder/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# An X server of our own, on a display it picks itself.
start_xvfb "$work" || fail "no X server"
