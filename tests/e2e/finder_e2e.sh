#!/usr/bin/env bash
# The window and the finder, by key presses in a real X server. The default folder holds no game;
# the home's Steam names a library that holds it and, after it, one on a path that does not
# answer (the OS layer's test hook).
#   1. Waited for (the answer comes when the 2-second limit passes): Start, the note's OK, and
#      the game in the Steam library is translated.
#   2. The player's own choice wins: "Zmenit cestu" and OK on the folder the program was started
#      from, before the answer comes; after it, Start translates the chosen folder and leaves the
#      Steam library's alone.
#
# usage: finder_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

mkdir -p "$work/program"
cp "$program" "$work/program/instalator"
cp -r "$int_folder" "$work/program/int"

files=(vorna.dat vornam.exe qorgen.dat sound.ltx)
notice_title='^Instalator cestiny do Tessmir:Vorna$'

# A home whose Steam knows the library $work/library (with the game) and a silent one after it.
make_home() {
    rm -rf "${work:?}/home" "${work:?}/library"
    mkdir -p "$work/home/.local/share/Steam/steamapps" "$work/library/steamapps/common"
    cat >"$work/home/.local/share/Steam/steamapps/libraryfolders.vdf" <<VDF
"libraryfolders"
{
	"0" { "path" "$work/home/.local/share/Steam" }
	"1" { "path" "$work/library" }
	"2" { "path" "$work/silent/library" }
}
VDF
    printf '"AppState" { "appid" "999" "installdir" "Tessmir Vorna" }\n' \
        >"$work/library/steamapps/appmanifest_999.acf"
    cp -r "$sample_game" "$work/library/steamapps/common/Tessmir Vorna"
}
steam_game="$work/library/steamapps/common/Tessmir Vorna"

start_program() {
    (cd "$1" && HOME="$work/home" VORNA_TEST_SILENT_PATH="$work/silent" QT_QPA_PLATFORM=xcb \
        exec "$work/program/instalator" >"$work/program.log" 2>&1) &
    app_pid=$!
}

# Waits until every game file in $1 is as expected.
wait_translated() {
    local all f
    for _ in $(seq 100); do
        all=yes
        for f in "${files[@]}"; do
            cmp -s "$1/$f" "$expected/$f" || all=""
        done
        [ -n "$all" ] && return 0
        sleep 0.1
    done
    fail "the game files in $1 are not as expected"
}

# 1. The finder's folder. Start is pressed 4 s after the window showed: the answer must have come
# by then (the limit is 2 s; the silent library would hold it for ever), or Start would find no
# game in the default folder and say so.
make_home
mkdir -p "$work/elsewhere"
start_program "$work/elsewhere"
main=$(wait_window '^Instalace')
sleep 4
press "$main" space
note=$(wait_window "$notice_title")
press "$note" Return
wait_gone "$notice_title"
wait_translated "$steam_game"
close_and_wait "$main"  # Start is disabled, the focus is on Zavrit
echo "ok: the game found in a Steam library was translated by Start"

# 2. The player's own choice, made before the answer, wins over it.
make_home
own="$work/own"
rm -rf "$own"
cp -r "$sample_game" "$own"
start_program "$own"
main=$(wait_window '^Instalace')
press "$main" shift+Tab  # from Start back to Zmenit cestu
press "$main" space
chooser=$(wait_window '^Najdi adresar$')
press "$chooser" Tab
press "$chooser" Tab
press "$chooser" Return  # OK: the folder the chooser opened at, the program's current one
wait_gone '^Najdi adresar$'
sleep 3  # the answer comes meanwhile and is dropped
press "$main" Tab  # from Zmenit cestu on to Start
press "$main" space
note=$(wait_window "$notice_title")
press "$note" Return
wait_gone "$notice_title"
wait_translated "$own"
close_and_wait "$main"  # Start is disabled, the focus is on Zavrit
diff -r "$steam_game" "$sample_game" >/dev/null || fail "the Steam library's game was changed"
echo "ok: the player's own choice won over the finder's late answer"
echo "PASS: the window and the finder"
