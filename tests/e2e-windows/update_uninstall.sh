#!/usr/bin/env bash
# The Windows program over a translated folder, and its uninstaller, end to end under Wine, Xvfb
# and a window manager, by key presses:
#
#   update_uninstall.sh PROGRAM.exe WINDOW_TEXTS.exe INT SAMPLE_GAME EXPECTED NEWER_INT NEWER_EXPECTED
#                       VORNA_INT.exe [SCREENSHOTS]
#
# The one file that vorna-int pack makes of the program and INT, cut by its last byte, stops at
# Start with the damaged-installer error box and changes nothing. Whole, alone beside an int
# folder of something else, its Start installs the sample into c:\vorna\; Start again, the program now beside a newer int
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
vorna_int=$(realpath "$8")
screenshots=${9:+$(realpath -m "$9")}
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kUninstallTitle="Odinstalace cestiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)
readonly kDamaged="Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu."

work=$(mktemp -d /tmp/vorna-e2e-update.XXXXXX)
# A prefix of this test's own, kept between runs under the program's build folder.
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-update-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")
game=$prefix/drive_c/vorna

start_session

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


# The one file for players, made of the program and the int folder $1, in $work/downloads beside
# an int folder that is no translation.
pack_one_file() {
    rm -rf "$work/downloads"
    mkdir -p "$work/downloads/int"
    local f
    for f in "$1"/*; do
        printf 'not a script\r\n' >"$work/downloads/int/$(basename "$f")"
    done
    "$wine_run" "$vorna_int" pack "Z:${1//\//\\}" --program "Z:${program//\//\\}" \
        -o "Z:${work//\//\\}\\downloads\\cestina-vorna.exe" >"$work/pack.log" 2>&1 ||
        fail "vorna-int pack: $(cat "$work/pack.log")"
}

# Start with the program beside the int folder $1 (or the one file made of them, with
# "one-file" as $3); waits for the files of $2.
install_by_window() {
    local started=$work/program/instalator.exe
    rm -rf "$work/program"
    mkdir -p "$work/program"
    if [ "${3:-}" = one-file ]; then
        pack_one_file "$1"
        started=$work/downloads/cestina-vorna.exe
    else
        cp "$program" "$work/program/instalator.exe"
        cp -r "$1" "$work/program/int"
    fi
    "$wine_run" "$started" >"$work/program.log" 2>&1 &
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

pack_one_file "$int_folder"
size=$(stat -c %s "$work/downloads/cestina-vorna.exe")
head -c $((size - 1)) "$work/downloads/cestina-vorna.exe" >"$work/downloads/damaged.exe"
"$wine_run" "$work/downloads/damaged.exe" >"$work/program.log" 2>&1 &
damaged=$!
pids+=("$damaged")
main=$(wait_window "$kMainTitle")
box=$(press_for_window "$main" "$kAppTitle" Return)
texts_of_box=$(window_texts "Instalator ")
echo "$texts_of_box" | grep -qxF $'control\tStatic\tenabled\t'"$kDamaged" ||
    fail "no error box saying \"$kDamaged\": $texts_of_box"
if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
    sleep 0.5
    timeout 20 import -frame -window "$box" "$screenshots/windows-damaged-installer.png" ||
        echo "no screenshot windows-damaged-installer.png" >&2
fi
press "$box" Return
wait_gone "$kAppTitle"
sleep 2
[ -z "$(find_window "$kAppTitle")" ] || fail "a second box followed the error: $(window_texts "Instalator ")"
diff -r "$game" "$sample_game" >/dev/null || fail "the damaged program changed the game folder"
press "$main" alt+F4
wait_gone "$kMainTitle"
echo "ok   a copy cut by a byte stopped at Start with the damaged-installer error, nothing changed"

install_by_window "$int_folder" "$expected" one-file
echo "ok   the one file installed the sample, with an int folder of something else beside it"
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
echo "5 passed, 0 failed"
