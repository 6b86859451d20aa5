#!/usr/bin/env bash
# The Windows program on a game folder it may not create files in, end to end under Wine, Xvfb
# and a window manager, by key presses:
#
#   protected.sh PROGRAM.exe WINDOW_TEXTS.exe SAMPLE_GAME EXPECTED
#
# The folder is "C:\Program Files\Vorna\" of the prefix, a tmpfs mounted read-only (mounting
# needs root; without it the test is skipped, status 77). Wine running as root ignores permission
# bits, but a read-only mount refuses it, as ERROR_ACCESS_DENIED. Wine counts every process as
# elevated and shows no elevation prompt: VORNA_TEST_ELEVATION=limited stands for the player's
# limited token, and VORNA_TEST_RUNAS records the "runas" call (and makes it, or answers as a
# refused prompt). Checked, the folder chosen by keys in the chooser:
#   - Start asks "Slozka hry je chranena (C:\Program Files\Vorna\). Spustit instalator znovu
#     jako spravce?" with Ano and Ne, before the note; Ne leaves the window as it was;
#   - Ano with the prompt refused: the window stays, the call was asked for;
#   - Ano: the program is started again with "runas" and --elevated and the folder, the first
#     window closes, the new one shows the folder; its Start never asks: the error box names the
#     folder; with the folder made writable its Start installs it;
#   - without the switch (elevated, as Wine counts it) Start gives that error box at once;
#   - nothing changed in the folder until the last run: no backup folder, no lock file.
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"
readonly kChooserTitle="Najdi adresar"
readonly kFolder='C:\Program Files\Vorna\'
readonly kQuestion="Slozka hry je chranena ($kFolder). Spustit instalator znovu jako spravce?"
readonly kRefusal="Do slozky hry nelze zapisovat ani s pravy spravce ($kFolder). Nic nebylo zmeneno."
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-e2e-protected.XXXXXX)
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-protected-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")

game=""
start_session
# The read-only folder is unmounted before the session's end removes the scratch folder.
end_protected() {
    local status=$?
    if [ -n "$game" ] && mountpoint -q "$game"; then
        umount -l "$game"
    fi
    (exit "$status")
    end_session
}
trap end_protected EXIT
fonts=$prefix/drive_c/windows/Fonts
if [ ! -e "$fonts/sserife.fon" ] && [ -e /usr/share/wine/fonts/sserife.fon ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
fi

game="$prefix/drive_c/Program Files/Vorna"
mkdir -p "$game"
if ! mount -t tmpfs -o size=4m tmpfs "$game" 2>/dev/null; then
    game=""
    echo "SKIP: mounting a tmpfs needs root"
    exit 77
fi
cp "$sample_game"/* "$game/"
mount -o remount,ro "$game"

# The folder as the sample left it: the game's files, nothing else (no backup folder, no lock).
unchanged() {
    [ "$(ls -A "$game" | sort | tr '\n' ' ')" = "qorgen.dat sound.ltx vorna.dat vornam.exe " ] ||
        fail "the folder holds more than the game: $(ls -A "$game")"
    local f
    for f in "${kFiles[@]}"; do
        cmp -s "$game/$f" "$sample_game/$f" || fail "$f changed ($1)"
    done
}

start_program() {
    env "$@" "$wine_run" "$program" >>"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

wait_program_end() {
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.2
    done
    fail "the program did not end"
}

# Zmenit cestu, then C: in the drive list, "Program Files" and "Vorna" in the folder list, OK.
choose_folder() {
    local main=$1 chooser state
    press "$main" shift+Tab space
    chooser=$(wait_window "$kChooserTitle")
    press "$chooser" Tab c
    sleep 0.5
    press "$chooser" shift+Tab p Return
    sleep 0.5
    press "$chooser" v Return
    sleep 0.5
    press "$chooser" Tab Tab Return
    sleep 1
    state=$(window_texts "Instalace ")
    echo "$state" | grep -qxF "$(printf 'control\tStatic\tenabled\t%s' "$kFolder")" ||
        fail "the chosen folder is not shown: $state"
    press "$main" Tab  # from Zmenit cestu on to Start
}

# Presses Start (focused) in $1 and waits for the box that follows; prints its texts.
start_and_read_box() {
    local box
    box=$(press_for_window "$1" "$kAppTitle" Return)
    sleep 0.5
    window_texts "Instalator "
}

expect_question() {
    echo "$1" | grep -qxF "$(printf 'control\tStatic\tenabled\t%s' "$kQuestion")" ||
        fail "no question: $1"
    echo "$1" | grep -qxF $'control\tButton\tenabled\tAno' || fail "no Ano: $1"
    echo "$1" | grep -qxF $'control\tButton\tenabled\tNe' || fail "no Ne: $1"
}

echo "== Ne: the window stays as it was"
start_program VORNA_TEST_ELEVATION=limited VORNA_TEST_RUNAS="log:$work/runas-no.txt"
main=$(wait_window "$kMainTitle")
choose_folder "$main"
expect_question "$(start_and_read_box "$main")"
press "$(wait_window "$kAppTitle")" Tab Return  # Ne
wait_gone "$kAppTitle"
sleep 1
[ -z "$(find_window "$kAppTitle")" ] || fail "a box after Ne: $(window_texts "Instalator ")"
[ ! -e "$work/runas-no.txt" ] || fail "Ne started the program again"
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tButton\tenabled\tStart' || fail "Start disabled: $state"
echo "$state" | grep -qxF $'control\tStatic\tenabled\tVyberte, prosim, cestu ke hre.' ||
    fail "the status changed: $state"
unchanged "after Ne"
echo "== Escape asks the same way: no"
expect_question "$(start_and_read_box "$main")"
press "$(wait_window "$kAppTitle")" Escape
wait_gone "$kAppTitle"
[ ! -e "$work/runas-no.txt" ] || fail "Escape started the program again"
press "$main" alt+F4
wait_program_end

echo "== Ano, the prompt refused: the window stays"
start_program VORNA_TEST_ELEVATION=limited VORNA_TEST_RUNAS="cancel:$work/runas-cancel.txt"
main=$(wait_window "$kMainTitle")
choose_folder "$main"
expect_question "$(start_and_read_box "$main")"
press "$(wait_window "$kAppTitle")" Return  # Ano
wait_gone "$kAppTitle"
sleep 1
[ -s "$work/runas-cancel.txt" ] || fail "no runas call was asked for"
[ -z "$(find_window "$kAppTitle")" ] || fail "a box after the refused prompt"
kill -0 "$program_pid" 2>/dev/null || fail "the window closed although the prompt was refused"
window_texts "Instalace " | grep -qxF $'control\tButton\tenabled\tStart' || fail "Start disabled"
unchanged "after a refused prompt"
press "$main" alt+F4
wait_program_end

echo "== Ano: the program started again as an administrator on the folder"
start_program VORNA_TEST_ELEVATION=limited VORNA_TEST_RUNAS="log:$work/runas.txt"
main=$(wait_window "$kMainTitle")
choose_folder "$main"
expect_question "$(start_and_read_box "$main")"
press "$(wait_window "$kAppTitle")" Return  # Ano
wait_program_end  # the first window closes
tr -d '\r' <"$work/runas.txt" >"$work/runas-lines.txt"
[ "$(sed -n 1p "$work/runas-lines.txt")" = runas ] || fail "not the runas verb: $(cat "$work/runas.txt")"
# This program's own file, as Windows names it.
[ "$(sed -n 2p "$work/runas-lines.txt")" = "Z:${program//\//\\}" ] ||
    fail "not this program: $(sed -n 2p "$work/runas-lines.txt")"
[ "$(sed -n 3p "$work/runas-lines.txt")" = '"--elevated" "C:\Program Files\Vorna\\"' ] ||
    fail "not the window option and the folder: $(sed -n 3p "$work/runas-lines.txt")"
second=$(wait_window "$kMainTitle")
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF "$(printf 'control\tStatic\tenabled\t%s' "$kFolder")" ||
    fail "the new window does not show the folder: $state"
box=$(start_and_read_box "$second")
echo "$box" | grep -qxF "$(printf 'control\tStatic\tenabled\t%s' "$kRefusal")" ||
    fail "the started program asked again or said something else: $box"
press "$(wait_window "$kAppTitle")" Return
wait_gone "$kAppTitle"
[ "$(grep -c '^runas' "$work/runas.txt")" = 1 ] || fail "the started program asked again"
unchanged "in the started program"
echo "== the folder made writable: the started program's Start installs it"
mount -o remount,rw "$game"
note=$(press_for_window "$second" "$kAppTitle" Return)
window_texts "Instalator " | grep -q "Ahoj, mam jenom par poznamek" || fail "no note"
press "$note" Return
for _ in $(seq 300); do
    all=yes
    for f in "${kFiles[@]}"; do
        cmp -s "$game/$f" "$expected/$f" || all=""
    done
    [ -n "$all" ] && break
    if id=$(find_window "$kAppTitle") && [ -n "$id" ]; then
        fail "a box during the run: $(window_texts "Instalator ")"
    fi
    sleep 0.2
done
[ -n "$all" ] || fail "the game files did not become the expected ones"
sleep 1
window_texts "Instalace " | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no Hotovo"
press "$second" alt+F4
sleep 1

echo "== elevated (as Wine counts every process): the error box names the folder at once"
umount "$game"
mount -t tmpfs -o size=4m tmpfs "$game"
cp "$sample_game"/* "$game/"
mount -o remount,ro "$game"
start_program VORNA_TEST_RUNAS="log:$work/runas-elevated.txt"
main=$(wait_window "$kMainTitle")
choose_folder "$main"
box=$(start_and_read_box "$main")
echo "$box" | grep -qxF "$(printf 'control\tStatic\tenabled\t%s' "$kRefusal")" ||
    fail "not the error box naming the folder: $box"
press "$(wait_window "$kAppTitle")" Return
wait_gone "$kAppTitle"
[ ! -e "$work/runas-elevated.txt" ] || fail "an elevated program asked for elevation"
unchanged "elevated"
press "$main" alt+F4
wait_program_end
echo "5 passed, 0 failed"
