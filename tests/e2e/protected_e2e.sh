#!/usr/bin/env bash
# The real program's window on a game folder its user may not write, in a real X server, by key
# presses: Start stops before the note with one error box (the folder named, no question: this
# system has no way to ask for more rights), nothing in the folder changes (no backup folder, no
# lock file); once the folder may be written, Start installs it in the same window.
#
# usage: protected_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#
# Root writes regardless of permission bits: run as root, the program runs as "nobody". The error
# box's text is read in the offscreen window tests (tests/ui/UiTest.cpp); here it is the box, the
# absence of the note and the folder.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
chmod 755 "$work"
# The folder is made writable again before the shared clean-up removes it.
trap 'chmod -R u+w "$work" 2>/dev/null || true; cleanup' EXIT

# The program beside its int folder; the game where the default path points for this HOME, in a
# folder the program's user may read but not write.
mkdir -p "$work/program" "$work/home/.wine/drive_c/vorna"
cp "$program" "$work/program/instalator"
cp -r "$int_folder" "$work/program/int"
game="$work/home/.wine/drive_c/vorna"
cp "$sample_game"/* "$game/"
chmod -R a+rX "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(runuser -u nobody --)
fi
chmod 555 "$game"

cd "$work"
"${as_user[@]}" env HOME="$work/home" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    "$work/program/instalator" >"$work/program.log" 2>&1 &
app_pid=$!

box_open() {
    timeout 5 xdotool search --onlyvisible --name "$notice_title" >/dev/null 2>&1
}
unchanged() {
    [ "$(ls -A "$game" | sort | tr '\n' ' ')" = "qorgen.dat sound.ltx vorna.dat vornam.exe " ] ||
        fail "the folder holds more than the game ($1): $(ls -A "$game")"
    local f
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        cmp -s "$game/$f" "$sample_game/$f" || fail "$f changed ($1)"
    done
}

notice_title='^Instalator cestiny do Tessmir:Vorna$'
main=$(wait_window '^Instalace')

# Start (focused): one box, the error; after it no note, no question.
press "$main" space
box=$(wait_window "$notice_title")
press "$box" Return
wait_gone "$notice_title"
sleep 2
box_open && fail "a second box followed the error (the note or a question)"
unchanged "after Start"
echo "ok: Start on a folder the user may not write stopped with one box, nothing changed"

# The same window, the folder now writable: Start, the note, the whole run.
chmod 755 "$game"
if [ "${#as_user[@]}" -gt 0 ]; then
    chown -R nobody "$game"
fi
press "$main" space
note=$(wait_window "$notice_title")
press "$note" Return
wait_gone "$notice_title"
done_ok=""
for _ in $(seq 100); do
    box_open && fail "a notice or error box appeared during the run"
    all=yes
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        cmp -s "$game/$f" "$expected/$f" || all=""
    done
    if [ -n "$all" ]; then
        done_ok=yes
        break
    fi
    sleep 0.1
done
[ -n "$done_ok" ] || fail "the game files are not as expected after the folder became writable"
echo "PASS: the protected folder refused, then installed once writable, by key presses"
