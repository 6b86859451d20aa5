#!/usr/bin/env bash
# The Windows program over a translated folder, and its uninstaller, end to end under Wine, Xvfb
# and a window manager, by key presses:
#
#   update_uninstall.sh PROGRAM.exe WINDOW_TEXTS.exe INT SAMPLE_GAME EXPECTED NEWER_INT NEWER_EXPECTED
#
# Start installs the sample into c:\vorna\; Start again, the program now beside a newer int
# folder, updates the folder to exactly what the newer one makes of the original game; then
# odinstalovat.exe, left in the backup folder, runs from a copy in the temporary folder (a
# running program cannot remove its own file), which shows the uninstaller's window: Enter on
# Odinstalovat restores the original game byte for byte, removes the backup folder and says
# "Hotovo"; the copy is scheduled for removal at the next start of the system.
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
int_folder=$(realpath "$3")
sample_game=$(realpath "$4")
expected=$(realpath "$5")
newer_int_folder=$(realpath "$6")
newer_expected=$(realpath "$7")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kUninstallTitle="Odinstalace cestiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-e2e-update.XXXXXX)
# A prefix of this test's own, kept between runs under the program's build folder.
export VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-update-wine"
prefix=$("$wine_run" --prefix "$program")
game=$prefix/drive_c/vorna

pids=()
cleanup() {
    local status=$?
    "$wine_run" --kill "$program"
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

start_display $(($$ + 200))

"$wine_run" --kill "$program"
"$wine_run" "$texts" >/dev/null

same_files() {
    local f
    for f in "${kFiles[@]}"; do
        cmp -s "$game/$f" "$1/$f" || return 1
    done
}

# Waits until the game files are those of $1; any notice or error box meanwhile fails.
wait_files() {
    for _ in $(seq 300); do
        if [ -n "$(find_window "$kAppTitle")" ]; then
            fail "a notice or error box: $(window_texts "Instalator ")"
        fi
        same_files "$1" && return 0
        sleep 0.2
    done
    fail "the game files did not become those of $1"
}


# Start with the program beside the int folder $1; waits for the files of $2.
install_by_window() {
    rm -rf "$work/program"
    mkdir -p "$work/program"
    cp "$program" "$work/program/instalator.exe"
    cp -r "$1" "$work/program/int"
    "$wine_run" "$work/program/instalator.exe" >"$work/program.log" 2>&1 &
    pids+=($!)
    local main note state
    main=$(wait_window "$kMainTitle")
    note=$(press_for_window "$main" "$kAppTitle" Return)  # Start has the focus
    press "$note" Return
    wait_gone "$kAppTitle"
    wait_files "$2"
    sleep 1
    state=$(window_texts "Instalace ")
    echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
    press "$main" alt+F4
    wait_gone "$kMainTitle"
}

rm -rf "$game"
cp -r "$sample_game" "$game"
install_by_window "$int_folder" "$expected"
echo "ok   installed the sample"
install_by_window "$newer_int_folder" "$newer_expected"
echo "ok   Start over the translated folder gave the newer version's files"

backups=("$game"/*/)
[ "${#backups[@]}" -eq 1 ] && [ -d "${backups[0]}" ] || fail "not one backup folder: ${backups[*]}"
uninstaller="${backups[0]}odinstalovat.exe"
cmp -s "$uninstaller" "$program" || fail "no uninstaller in ${backups[0]}: $(ls "${backups[0]}")"

"$wine_run" "$uninstaller" >"$work/uninstaller.log" 2>&1 &
first=$!
pids+=("$first")
window=$(wait_window "$kUninstallTitle")
for _ in $(seq 50); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$first" 2>/dev/null && fail "odinstalovat.exe in the backup folder is still running"
state=$(window_texts "Odinstalace ")
for line in $'frame\t469x135\tcaption,sysmenu,dialogframe' $'control\tButton\tenabled\tOdinstalovat' \
    $'control\tButton\tenabled\tZavrit' $'control\tStatic\tenabled\tC:\\vorna\\' \
    $'progress\t0\t0\t100'; do
    echo "$state" | grep -qxF "$line" || fail "the uninstaller's window lacks \"$line\": $state"
done
press "$window" Return  # Odinstalovat has the focus
wait_files "$sample_game"
for _ in $(seq 50); do
    [ -d "${backups[0]}" ] || break
    sleep 0.2
done
diff -r "$game" "$sample_game" >/dev/null ||
    fail "the game folder is not the original: $(diff -r "$game" "$sample_game" || true)"
sleep 1
state=$(window_texts "Odinstalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
echo "$state" | grep -qxF $'control\tButton\tdisabled\tOdinstalovat' ||
    fail "Odinstalovat still enabled: $state"
echo "$state" | grep -qxF $'progress\t100\t0\t100' || fail "the bar is not full: $state"
press "$window" alt+F4
wait_gone "$kUninstallTitle"
echo "ok   the uninstaller restored the original game and removed the backup folder"

# The copy in the temporary folder is left to the system's next start.
"$wine_run" --kill "$program"
sleep 1
grep -A3 -i "PendingFileRenameOperations" "$prefix/system.reg" | grep -qi "vorna-odinstalovat.exe" ||
    fail "the temporary copy is not scheduled for removal"
echo "ok   the temporary copy is scheduled for removal"
echo "4 passed, 0 failed"
