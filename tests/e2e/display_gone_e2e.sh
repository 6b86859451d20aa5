#!/usr/bin/env bash
# The X server going away under the window, idle and after an installation through it: Qt ends
# the program with exit(1), which must end it with that status, not crash in its exit handlers
# (a script that stops its Xvfb while the window is still open sees just that).
#
# usage: display_gone_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
# What a program ended by exit() from inside its event loop still holds is not a leak here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkdir -p "$work/program" "$work/home/.wine/drive_c/vorna"
cp "$program" "$work/program/instalator"
cp -r "$int_folder" "$work/program/int"
cp "$sample_game"/* "$work/home/.wine/drive_c/vorna/"
game="$work/home/.wine/drive_c/vorna"
notice_title='^Instalator cestiny do Tessmir:Vorna$'
cd "$work"

# Stops the X server under the running program; it must end within 10 s with status 1.
expect_exit_when_display_gone() {
    stop_xvfb
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "$1: the program did not end without its X server"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 1 ] || fail "$1: the program ended with status $status, not 1"
    grep -q "X11 connection broke" "$work/program.log" || fail "$1: not ended by the lost display"
}

start_program() {
    HOME="$work/home" QT_QPA_PLATFORM=xcb "$work/program/instalator" >"$work/program.log" 2>&1 &
    app_pid=$!
}

# The window as it opens.
start_program
wait_window '^Instalace' >/dev/null
expect_exit_when_display_gone "the idle window"

# The window after a whole installation: Start, the note's OK, the files in place.
start_xvfb "$work" || fail "no X server"
start_program
main=$(wait_window '^Instalace')
press "$main" space
note=$(wait_window "$notice_title")
press "$note" Return
files=(vorna.dat vornam.exe qorgen.dat sound.ltx)
for _ in $(seq 100); do
    all=yes
    for f in "${files[@]}"; do cmp -s "$game/$f" "$expected/$f" || all=""; done
    [ -z "$all" ] || break
    sleep 0.1
done
[ -n "$all" ] || fail "the game files are not as expected"
# The window's end drawn (the bar full, Start disabled) before the display goes.
sleep 0.5
expect_exit_when_display_gone "the window after its run"
echo "PASS: the program ended with status 1 when its X server went away"
