# shellcheck shell=bash
# An X server of a script's own, for the end-to-end tests and the scripts that photograph or time
# the window. Sourced.

xvfb_pid=""

# start_xvfb FOLDER: Xvfb on a free display it picks itself, its log in FOLDER/xvfb.log; sets
# xvfb_pid and exports DISPLAY. Fails, with the log on standard error, when no display came
# within 10 seconds.
start_xvfb() {
    local folder=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" \
        >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$folder/display" ]; then
        echo "Xvfb did not start: $(cat "$folder/xvfb.log")" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$folder/display")"
    export DISPLAY
}

# Ends the server start_xvfb started, if any: for the caller's exit trap.
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
