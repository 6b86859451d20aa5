# shellcheck shell=bash disable=SC2154  # program, work, wine_run and texts come from the caller
# What both end-to-end scripts of the Windows program share: failing, a session with a display of
# its own and a window manager (Wine's windows take key presses only through one), finding windows
# by title and pressing keys in them. Sourced; the caller defines `program`, `work` (a temporary
# folder), `wine_run` and `texts` (WindowTexts.exe), and adds to `pids` the processes it starts,
# which are ended on exit.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The session a script runs in: a display of its own with openbox (DISPLAY exported) and a fresh
# Wine server for it (the prefix is made on the first run); on exit the server and `pids` are
# ended and `work` removed, the script's status kept.
start_session() {
    pids=()
    trap end_session EXIT
    start_xvfb "$work" || fail "no X server"
    pids+=("$xvfb_pid")
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 1
    "$wine_run" --kill "$program"
    "$wine_run" "$texts" >/dev/null
}

end_session() {
    local status=$?
    "$wine_run" --kill "$program"
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}

window_texts() {
    timeout 20 "$wine_run" "$texts" "$1" | tr -d '\r'
}

# The last visible X window with exactly this title, leaving out windows of one pixel: Wine gives
# the program's application window, which only stands for its task bar button, such a window.
find_window() {
    local id WIDTH HEIGHT
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true); do
        WIDTH=0
        HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
        if [ "$WIDTH" -gt 1 ] || [ "$HEIGHT" -gt 1 ]; then
            echo "$id"
        fi
    done | tail -1
}

# Waits up to $2 seconds (30 unless given) until a visible window with exactly the title $1
# exists; prints its id, or nothing when none came.
look_for_window() {
    local title=$1 seconds=${2:-30} id
    for _ in $(seq $((seconds * 5))); do
        id=$(find_window "$title")
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
}

# Waits until a visible window with exactly this title exists; prints its id.
wait_window() {
    local id
    id=$(look_for_window "$1")
    [ -n "$id" ] || fail "no window \"$1\" appeared"
    echo "$id"
}

press() {
    local id=$1
    shift
    timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    timeout 10 xdotool key --delay 80 "$@"
}

# Presses the keys in window $1 until a window titled $2 appears; prints its id. Under the
# emulator a key press sent as the window has only just appeared is now and then lost: the keys
# go again when nothing has come after 30 seconds, once.
press_for_window() {
    local id=$1 title=$2 found
    shift 2
    press "$id" "$@"
    found=$(look_for_window "$title")
    if [ -z "$found" ]; then
        echo "no window \"$title\" 30 s after the keys $*: pressed again" >&2
        press "$id" "$@"
        found=$(look_for_window "$title")
    fi
    [ -n "$found" ] || fail "no window \"$title\" appeared"
    echo "$found"
}

wait_gone() {
    for _ in $(seq 100); do
        [ -n "$(find_window "$1")" ] || return 0
        sleep 0.2
    done
    fail "the window \"$1\" stayed open"
}
