#!/usr/bin/env bash
# A game folder of another user, as a player's own folder is when the translation is installed
# with sudo: root installs, the player (here the user nobody, by runuser) updates with the newer
# int folder and uninstalls by the uninstaller's window, each ending well with the files byte
# for byte; every game file keeps its owner, group and mode throughout, and what the runs create
# (the backup folder, the backup, the uninstaller) belongs to the folder's owner, who can start
# the uninstaller. Then what an older installation by root left (a game file, or the backup
# folder, of root's): the player's restore refuses before its first change, naming it and
# saying what to do, with exit status 1, and root's restore gives the originals back, the
# owners kept.
#
# usage: owners_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#                      <newer int folder> <newer expected folder>
#
# Needs root and the user nobody; skipped (status 77) otherwise.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
newer_int_folder=$(realpath "$5")
newer_expected=$(realpath "$6")

if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1 || ! command -v runuser >/dev/null; then
    echo "SKIP: needs root, the user nobody and runuser"
    exit 77
fi

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

player=nobody
player_group=$(id -gn nobody)
chmod 755 "$work"
mkdir -p "$work/program" "$work/newer" "$work/home" "$work/players"
cp "$program" "$work/program/instalator"
cp -r "$int_folder" "$work/program/int"
cp "$program" "$work/newer/instalator"
cp -r "$newer_int_folder" "$work/newer/int"
chown "$player:$player_group" "$work/home" "$work/players"
game="$work/players/vorna"
files=(vorna.dat vornam.exe qorgen.dat sound.ltx)

# The player's game folder, the modes each of its own.
fresh_game() {
    rm -rf "$game"
    mkdir -p "$game"
    cp "$sample_game"/* "$game/"
    chmod 640 "$game/vorna.dat"
    chmod 755 "$game/vornam.exe"
    chmod 600 "$game/qorgen.dat"
    chmod 664 "$game/sound.ltx"
    chmod 750 "$game"
    chown -R "$player:$player_group" "$game"
    owners_before=$(owners)
}

# Each game file's (and the folder's) owner, group and mode.
owners() {
    local f
    for f in "$game" "${files[@]/#/$game/}"; do stat -c '%n %U %G %a' "$f"; done
}

same_files() {
    local f
    for f in "${files[@]}"; do
        cmp -s "$game/$f" "$1/$f" || fail "$f is not that of $1"
    done
}

owners_kept() {
    [ "$(owners)" = "$owners_before" ] || fail "owners or modes changed after $1: $(diff <(echo "$owners_before") <(owners))"
}

# What the runs made is the player's, and the uninstaller starts for them.
made_is_players() {
    local made
    for made in "$game/cestina-zaloha" "$game/cestina-zaloha/zaloha.dat" "$game/cestina-zaloha/odinstalovat"; do
        [ "$(stat -c '%U %G' "$made")" = "$player $player_group" ] ||
            fail "$made belongs to $(stat -c '%U %G' "$made") after $1"
    done
    runuser -u "$player" -- test -x "$game/cestina-zaloha/odinstalovat" ||
        fail "the player cannot start the uninstaller after $1"
}

# run AS PROGRAM ARGUMENTS...: the program as root or as the player; sets status.
run() {
    local as=$1
    shift
    status=0
    if [ "$as" = root ]; then
        HOME="$work/home" "$@" >"$work/program.log" 2>&1 || status=$?
    else
        runuser -u "$player" -- env HOME="$work/home" "$@" >"$work/program.log" 2>&1 || status=$?
    fi
}

fresh_game
run root "$work/program/instalator" --install "$game/"
[ "$status" -eq 0 ] || fail "root's installation ended with $status"
same_files "$expected"
owners_kept "root's installation"
made_is_players "root's installation"
echo "ok   root installed into the player's folder; every file is still the player's"

run "$player" "$work/newer/instalator" --install "$game/"
[ "$status" -eq 0 ] || fail "the player's update ended with $status"
same_files "$newer_expected"
owners_kept "the player's update"
made_is_players "the player's update"
echo "ok   the player updated it"

# The player's uninstaller, in the window.
(cd "$work/home" && exec runuser -u "$player" -- env HOME="$work/home" QT_QPA_PLATFORM=xcb \
    DISPLAY="$DISPLAY" "$game/cestina-zaloha/odinstalovat") >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_window '^Odinstalace cestiny do Tessmir: Vorna$')
press "$window" space  # Odinstalovat has the focus
for _ in $(seq 100); do
    [ -e "$game/cestina-zaloha" ] || break
    sleep 0.1
done
close_and_wait "$window"  # Odinstalovat is disabled, the focus is on Zavrit
[ ! -e "$game/cestina-zaloha" ] || fail "the backup folder stayed after the player's uninstaller"
same_files "$sample_game"
owners_kept "the player's uninstaller"
echo "ok   the player's uninstaller restored the originals"

# What an older installation by root left, the player's restore refused, naming it.
cases=(
    "sound.ltx|$game/sound.ltx|Soubor sound.ltx nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeho vlastnik nebo jako spravce. Nic nebylo zmeneno."
    "the backup folder|$game/cestina-zaloha|Slozku cestina-zaloha nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeji vlastnik nebo jako spravce. Nic nebylo zmeneno."
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name roots message <<<"$entry"
    fresh_game
    run root "$work/program/instalator" --install "$game/"
    [ "$status" -eq 0 ] || fail "root's installation ended with $status"
    chown root:root "$roots"
    before=$(cd "$game" && find . -type f -exec sha256sum {} + | sort)
    run "$player" "$work/program/instalator" --restore "$game/"
    [ "$status" -eq 1 ] || fail "$name of root's: the player's restore ended with $status"
    grep -qF "$message" "$work/program.log" || fail "$name of root's: not named: $(cat "$work/program.log")"
    [ "$(cd "$game" && find . -type f -exec sha256sum {} + | sort)" = "$before" ] ||
        fail "$name of root's: the refused restore changed files"
    chown "$player:$player_group" "$roots"
    owners_kept "the refused restore"
    chown root:root "$roots"
    run root "$work/program/instalator" --restore "$game/"
    [ "$status" -eq 0 ] || fail "$name of root's: root's restore ended with $status"
    [ ! -e "$game/cestina-zaloha" ] || fail "$name of root's: the backup folder stayed"
    same_files "$sample_game"
    [ "$roots" = "$game/sound.ltx" ] && chown "$player:$player_group" "$roots"
    owners_kept "root's restore"
    echo "ok   $name of root's: the player's restore refused naming it, root's restored"
done
echo "PASS: a folder of another user: installed by root, updated and uninstalled by its owner"
