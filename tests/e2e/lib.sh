# shellcheck shell=bash
# What the end-to-end scripts of the Linux program share: a scratch folder `work`, an X server of
# their own (DISPLAY exported), `fail` with the program's output, the window helpers (a window by
# its title, a key pressed in it, its closing awaited, the program ended by Zavrit), and on exit
# the program (`app_pid`, set by the caller while it runs), the X server and the folder ended.
# Sourced.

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

# The id of the visible window whose title matches $1, waited for.
wait_window() {
    local id
    id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] || fail "no window '$1'"
    echo "$id"
}

# Presses the key $2 in the window $1.
press() {
    timeout 5 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
    timeout 5 xdotool key "$2" || fail "cannot press $2"
}

# Waits until no visible window's title matches $1.
wait_gone() {
    for _ in $(seq 150); do
        if ! timeout 5 xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    fail "window '$1' stayed open"
}

# Presses Zavrit, which has the focus in the window $1 once its run is over, and waits for the
# program (app_pid) to end with status 0.
close_and_wait() {
    press "$1" space
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end on Zavrit"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
