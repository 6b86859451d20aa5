#!/usr/bin/env bash
# The Windows program on a player's own Windows, under Wine:
#
#   names_holds.sh PROGRAM.exe WINDOW_TEXTS.exe FILE_HOLDER.exe INT SAMPLE_GAME EXPECTED VORNA_INT.exe
#
# Files held by another program (FILE_HOLDER.exe, under the same Wine server, so that the sharing
# modes apply): the game running (vornam.exe held, sharing reading) refuses --install over the
# original and over the translated folder, and --restore, before anything changes, with status 7;
# holds of 300 ms and 1.5 s on vornam.exe and vorna.dat, counted from the run's "Cekam na soubor"
# line, are waited out ("Hotovo", the files exact); a hold of 10 s on sound.ltx taken as soon as
# vorna.dat is written stops the run with the message that asks for a new run, which then gives
# the translated files exactly.
#
# Folders named in any script, under code pages 1250 (LANG=cs_CZ.UTF-8) and 1252
# (LANG=en_US.UTF-8): C:\Hry\Vorna česky\, C:\Игры\Vorna\, C:\ゲーム\Vorna\ and one about 300
# characters deep, through --status, --install, --status and --restore, the program itself and
# its int folder in such a folder; a GOG record of the Cyrillic folder found by --find; the one
# file run from a Japanese folder. Then the window by key presses: the GOG record's Cyrillic
# folder installed by Start; and its uninstaller started with the backup folder as its current
# folder and TEMP in a folder named with Czech letters under code page 1252: it opens, restores
# the original game and removes the backup folder.
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
holder=$(realpath "$3")
int_folder=$(realpath "$4")
sample_game=$(realpath "$5")
expected=$(realpath "$6")
vorna_int=$(realpath "$7")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kUninstallTitle="Odinstalace cestiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"

work=$(mktemp -d /tmp/vorna-e2e-names.XXXXXX)
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-windows-names-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")
c=$prefix/drive_c
passed=0

start_session
fonts=$c/windows/Fonts
if [ ! -e "$fonts/sserife.fon" ] && [ -e /usr/share/wine/fonts/sserife.fon ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
fi
ok() {
    echo "ok   $*"
    passed=$((passed + 1))
}

# The program beside its int folder in the Windows folder $1 (below C:).
place_program() {
    rm -rf "${c:?}/$1"
    mkdir -p "$c/$1"
    cp "$program" "$c/$1/instalator.exe"
    cp -r "$int_folder" "$c/$1/int"
}
place_program vorna-program
installer="$c/vorna-program/instalator.exe"

# Runs the installer $1 with the arguments after it; its status in $status, its output in
# $work/out and $work/err (carriage returns removed).
run() {
    status=0
    "$wine_run" "$@" >"$work/out" 2>"$work/err" || status=$?
    tr -d '\r' <"$work/out" >"$work/out.txt"
    tr -d '\r' <"$work/err" >"$work/err.txt"
}

# Starts the holder on the game file $1 of $game_unix sharing $2 until $3 (milliseconds, or
# "stop": until $work/stop appears), after the change of $4 when given; waits until it holds.
start_holder() {
    rm -f "$work/stop" "$work/holder.out"
    local until=$3
    [ "$until" = stop ] && until="Z:${work//\//\\}\\stop"
    "$wine_run" "$holder" "C:\\vorna\\$1" "$2" "$until" ${4:+"C:\\vorna\\$4"} \
        >"$work/holder.out" 2>&1 &
    holder_pid=$!
    pids+=("$holder_pid")
    if [ -z "${4:-}" ]; then
        for _ in $(seq 300); do
            grep -q held "$work/holder.out" && return 0
            sleep 0.1
        done
        fail "the holder did not take $1: $(cat "$work/holder.out")"
    fi
}
stop_holder() {
    touch "$work/stop"
    wait "$holder_pid" || true
}

game=$c/vorna
fresh_game() {
    rm -rf "$game"
    cp -r "$sample_game" "$game"
}
same_as() {
    diff -r --exclude=cestina-zaloha "$game" "$1" >/dev/null
}

echo "== the game running"
held_message() {
    echo "instalator: Soubor $1 prave pouziva jiny program (bezi hra?). Zavrete ho a spustte $2 znovu.$3"
}
fresh_game
start_holder vornam.exe r stop
run "$installer" --install 'C:\vorna\'
[ "$status" -eq 7 ] && grep -qxF "$(held_message vornam.exe instalaci " Nic nebylo zmeneno.")" "$work/err.txt" ||
    fail "install while the game runs: status $status, $(cat "$work/err.txt")"
grep -q "Ahoj" "$work/out.txt" && fail "the note was shown"
diff -r "$game" "$sample_game" || fail "the game folder changed"
stop_holder
ok "the game running: --install refused before the note, status 7, the folder byte for byte as it was"

run "$installer" --install 'C:\vorna\'
[ "$status" -eq 0 ] || fail "install: $status $(cat "$work/err.txt")"
cp -r "$game" "$work/translated"
start_holder vornam.exe r stop
run "$installer" --install 'C:\vorna\'
[ "$status" -eq 7 ] || fail "update while the game runs: status $status"
diff -r "$game" "$work/translated" || fail "the translated folder changed"
run "$installer" --restore 'C:\vorna\'
[ "$status" -eq 7 ] && grep -qxF "$(held_message vornam.exe obnovu " Nic nebylo zmeneno.")" "$work/err.txt" ||
    fail "restore while the game runs: status $status, $(cat "$work/err.txt")"
diff -r "$game" "$work/translated" || fail "the restore changed the folder"
stop_holder
ok "the game running: the update and the restore refused, status 7, the folder byte for byte as it was"

echo "== short holds"
for file in vornam.exe vorna.dat; do
    for hold in 0.3 1.5; do
        fresh_game
        start_holder "$file" r stop
        "$wine_run" "$installer" --install 'C:\vorna\' >"$work/out" 2>"$work/err" &
        run_pid=$!
        for _ in $(seq 300); do
            grep -q "Cekam na soubor $file" "$work/out" && break
            sleep 0.05
        done
        grep -q "Cekam na soubor $file" "$work/out" || fail "no wait for $file: $(cat "$work/out")"
        sleep "$hold"
        stop_holder
        status=0
        wait "$run_pid" || status=$?
        [ "$status" -eq 0 ] && tr -d '\r' <"$work/out" | grep -qx Hotovo ||
            fail "a hold of $hold s on $file: status $status, $(cat "$work/out" "$work/err")"
        same_as "$expected" || fail "a hold of $hold s on $file: the files differ"
        ok "a hold of $hold s on $file waited out: Hotovo, the files exact"
    done
done

echo "== a hold taken during the run"
fresh_game
start_holder sound.ltx r 10000 vorna.dat
run "$installer" --install 'C:\vorna\'
[ "$status" -eq 7 ] && grep -qxF "$(held_message sound.ltx instalaci "")" "$work/err.txt" ||
    fail "a hold during the run: status $status, $(cat "$work/out.txt" "$work/err.txt" "$work/holder.out")"
cmp -s "$game/vorna.dat" "$expected/vorna.dat" || fail "vorna.dat was not translated first"
wait "$holder_pid" || true
run "$installer" --install 'C:\vorna\'
[ "$status" -eq 0 ] && same_as "$expected" || fail "the run after the hold: $status"
ok "a hold of 10 s taken after vorna.dat was written: stopped asking for a new run, which completed it"

echo "== folders named in any script"
deep='C:\hluboko'
for letter in a b c d e f g; do
    deep+='\'$(printf "$letter%.0s" $(seq 40))
done
deep+='\Vorna'
unix_of() {
    local path=${1#C:\\}
    echo "$c/${path//\\//}"
}
pack_status=0
"$wine_run" "$vorna_int" pack "Z:${int_folder//\//\\}" --program "Z:${program//\//\\}" \
    -o "Z:${work//\//\\}\\cestina-vorna.exe" >"$work/pack.log" 2>&1 || pack_status=$?
[ "$pack_status" -eq 0 ] || fail "vorna-int pack: $(cat "$work/pack.log")"
for lang in cs_CZ.UTF-8 en_US.UTF-8; do
    for folder in 'C:\Hry\Vorna česky' 'C:\Игры\Vorna' 'C:\ゲーム\Vorna' "$deep"; do
        where=$(unix_of "$folder")
        rm -rf "$c/Hry" "$c/Игры" "$c/ゲーム" "$c/hluboko"
        mkdir -p "$(dirname "$where")"
        cp -r "$sample_game" "$where"
        # The program and its int folder in a folder of the same kind; the one file in the
        # Japanese one.
        place_program "$(dirname "${where#"$c/"}")/instalator"
        program_here=$(dirname "$where")/instalator/instalator.exe
        cp "$work/cestina-vorna.exe" "$(dirname "$where")/cestina-vorna.exe"
        [[ "$folder" == *ゲーム* ]] && program_here=$(dirname "$where")/cestina-vorna.exe
        export LANG=$lang
        run "$program_here" --status "$folder"
        [ "$status" -eq 0 ] && [ "$(grep -c ': original$' "$work/out.txt")" -eq 4 ] ||
            fail "$lang $folder --status: $status $(cat "$work/out.txt" "$work/err.txt")"
        run "$program_here" --install "$folder"
        [ "$status" -eq 0 ] && diff -r --exclude=cestina-zaloha "$where" "$expected" >/dev/null ||
            fail "$lang $folder --install: $status $(cat "$work/out.txt" "$work/err.txt")"
        run "$program_here" --status "$folder"
        [ "$(grep -c ': translated$' "$work/out.txt")" -eq 4 ] ||
            fail "$lang $folder --status after: $(cat "$work/out.txt" "$work/err.txt")"
        run "$program_here" --restore "$folder"
        [ "$status" -eq 0 ] && diff -r "$where" "$sample_game" >/dev/null ||
            fail "$lang $folder --restore: $status $(cat "$work/out.txt" "$work/err.txt")"
        unset LANG
        ok "$lang: $folder (${#folder} characters) through --status, --install, --status, --restore, by $(basename "$program_here") beside it"
    done
done

echo "== a store's record, the window and the uninstaller"
# Wine reads the Unix arguments (a UTF-8 folder name for reg.exe) in the locale's charset.
export LANG=en_US.UTF-8
rm -rf "$c/Hry" "$c/Игры" "$c/ゲーム" "$c/hluboko" "$game"
cyrillic='C:\Игры\Vorna'
mkdir -p "$c/Игры"
cp -r "$sample_game" "$c/Игры/Vorna"
"$wine_run" "$c/windows/system32/reg.exe" add 'HKLM\SOFTWARE\GOG.com\Games\1207658930' \
    /v path /d "$cyrillic" /f >/dev/null 2>&1 || fail "reg add"
run "$installer" --find
[ "$status" -eq 0 ] && [ "$(cat "$work/out.txt")" = "$cyrillic\\" ] ||
    fail "--find: $status $(cat "$work/out.txt" "$work/err.txt")"
ok "--find gives the GOG record's Cyrillic folder, in UTF-8"

LANG=en_US.UTF-8 "$wine_run" "$installer" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
main=$(wait_window "$kMainTitle")
state=""
for _ in $(seq 50); do
    state=$(window_texts "Instalace ")
    echo "$state" | grep -qxF $'control\tStatic\tenabled\t'"$cyrillic\\" && break
    sleep 0.2
done
echo "$state" | grep -qxF $'control\tStatic\tenabled\t'"$cyrillic\\" ||
    fail "the window does not show $cyrillic\\: $state"
note=$(press_for_window "$main" "$kAppTitle" Return)
press "$note" Return
for _ in $(seq 300); do
    diff -r --exclude=cestina-zaloha "$c/Игры/Vorna" "$expected" >/dev/null 2>&1 && break
    sleep 0.2
done
diff -r --exclude=cestina-zaloha "$c/Игры/Vorna" "$expected" >&2 || fail "the window did not install"
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
press "$main" alt+F4
wait_gone "$kMainTitle"
ok "the window (code page 1252) shows the Cyrillic folder whole and Start installs there"

czech_temp="$c/users/Jiří/Temp"
mkdir -p "$czech_temp"
rm -f "$czech_temp/vorna-odinstalovat.exe"
# Wine sets a process's TEMP from the user's environment in the registry, as Windows does.
for variable in TEMP TMP; do
    "$wine_run" "$c/windows/system32/reg.exe" add 'HKCU\Environment' /v "$variable" \
        /d 'C:\users\Jiří\Temp' /f >/dev/null 2>&1 || fail "reg add $variable"
done
backup="$c/Игры/Vorna/cestina-zaloha"
(cd "$backup" && "$wine_run" "$backup/odinstalovat.exe" >"$work/uninstaller.log" 2>&1) &
pids+=($!)
window=$(wait_window "$kUninstallTitle")
state=$(window_texts "Odinstalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\t'"$cyrillic\\" ||
    fail "the uninstaller does not show $cyrillic\\: $state"
[ -e "$czech_temp/vorna-odinstalovat.exe" ] || fail "no copy in the Czech TEMP: $(ls "$czech_temp")"
press "$window" Return
for _ in $(seq 100); do
    [ -d "$backup" ] || break
    sleep 0.2
done
diff -r "$c/Игры/Vorna" "$sample_game" ||
    fail "the uninstaller did not restore the game and remove its folder"
press "$window" alt+F4
wait_gone "$kUninstallTitle"
ok "the uninstaller started in its own folder, TEMP with Czech letters (1252): restored, folder gone"

echo "$passed passed, 0 failed"
