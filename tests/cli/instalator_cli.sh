#!/usr/bin/env bash
# The program without windows, run as a packager's script runs it: each case starts the real
# executable on a game folder of its own and checks its exit status, what it printed and the
# game files it left.
#
#   instalator_cli.sh PROGRAM INT_FOLDER SAMPLE_GAME EXPECTED VERSION [WINE_RUN]
#
# With WINE_RUN (scripts/wine-run.sh), PROGRAM is the Windows program, run under Wine, and the
# folders are given to it as Windows paths (Z:\...); the installers' switches are tried too.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
version=$5
wine_run=${6:+$(realpath "$6")}

readonly kNotHere="instalator: Zde neni adresar hry, nebo je nekompletni. Zmente, prosim, cestu ke hre, nebo ji reinstalujte."
readonly kNoBackup="instalator: V adresari hry neni zaloha puvodnich souboru: neni co obnovit, nic se nezmenilo."
readonly kSizeWarning="instalator: upozorneni: Nesedi velikost souboru, ale zkusim instalovat dale..."
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)
readonly kAllOriginal=$'vorna.dat: original\nvornam.exe: original\nqorgen.dat: original\nsound.ltx: original'

work=$(mktemp -d /tmp/vorna-cli.XXXXXX)
if [ -n "$wine_run" ]; then
    # A prefix of this test's own under the build folder: a Wine server that other test runs
    # share and end (wine-run.sh --kill) would take this test's programs with it.
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../cli-wine"
    export VORNA_WINE_PREFIX_ROOT
fi
finish() {
    if [ -n "$wine_run" ]; then
        "$wine_run" --kill "$program" || true
    fi
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap finish EXIT
# The program beside its int folder, spelled INT as on old media.
mkdir "$work/program"
cp "$program" "$work/program/"
cp -r "$int_folder" "$work/program/INT"
run_program="$work/program/$(basename "$program")"

source "$(dirname "$0")/lib.sh"
run() {
    run_with "$run_program" "$@"
}

# --- the cases ---------------------------------------------------------------------------------

case_help() {
    run --help
    [ "$status" -eq 0 ] && grep -q '^Pouziti: instalator' "$work/out" &&
        grep -q -- '--install ADRESAR' "$work/out" && [ -z "$err" ]
}

case_version() {
    run --version
    [ "$status" -eq 0 ] && [ "$out" = "instalator $version" ] && [ -z "$err" ]
}

# Usage errors: status 2, the reason and the way to the help on standard error, nothing done.
case_usage() {
    local arguments
    for arguments in "--bogus" "--install" "--status --restore" "stray" "--help --version"; do
        # shellcheck disable=SC2086
        run $arguments
        [ "$status" -eq 2 ] && [ -z "$out" ] &&
            grep -q '^instalator: napoveda: instalator --help$' "$work/err" || return 1
    done
    run --bogus
    grep -qx 'instalator: Neznamy argument: --bogus' "$work/err"
}

# The folder without its trailing separator, then with it.
case_status_original() {
    local game
    game=$(fresh_game status)
    run --status "$(native "$game")"
    # The sample's vornam.int holds one record whose expected bytes the game matches only in
    # part (as records made for another release do): the bytes that fit decide.
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$out" = "$kAllOriginal" ] || return 1
    run --status "$(native "$game")$(separator)"
    [ "$status" -eq 0 ] && [ "$(echo "$out" | wc -l)" -eq 4 ]
}

case_not_a_game_folder() {
    mkdir -p "$work/empty"
    local command
    for command in --install --restore --status; do
        run "$command" "$(native "$work/empty")"
        [ "$status" -eq 3 ] && [ "$err" = "$kNotHere" ] && [ -z "$out" ] || return 1
    done
    [ -z "$(ls -A "$work/empty")" ]
}

# Install, install again (an update over the same translation), restore, restore again.
case_install_update_restore() {
    local game
    game=$(fresh_game round)
    run --install "$(native "$game")"
    [ "$status" -eq 0 ] && [ -z "$err" ] || return 1
    # The note printed, not waited for; the steps in order; the end.
    grep -qx 'Ahoj, mam jenom par poznamek, nez se pustime do instalace.' "$work/out" &&
        [ "$(grep '^Upravuji soubor' "$work/out" | tr '\n' ,)" = "Upravuji soubor VORNA.DAT,Upravuji soubor VORNAM.EXE,Upravuji soubor QORGEN.DAT,Upravuji soubor SOUND.LTX," ] &&
        [ "$(tail -n1 "$work/out")" = Hotovo ] || return 1
    same_files "$game" "$expected" || return 1
    run --status "$(native "$game")$(separator)"
    [ "$status" -eq 0 ] &&
        [ "$out" = $'vorna.dat: translated\nvornam.exe: translated\nqorgen.dat: translated\nsound.ltx: translated' ] || return 1

    run --install "$(native "$game")$(separator)"
    [ "$status" -eq 0 ] && same_files "$game" "$expected" || return 1

    run --restore "$(native "$game")"
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$(tail -n1 "$work/out")" = Hotovo ] || return 1
    # Byte for byte the original game, and nothing else: the backup is gone.
    diff -r "$game" "$sample_game" >/dev/null || return 1
    run --status "$(native "$game")"
    [ "$status" -eq 0 ] && [ "$out" = "$kAllOriginal" ] || return 1

    run --restore "$(native "$game")"
    [ "$status" -eq 4 ] && [ "$err" = "$kNoBackup" ] && diff -r "$game" "$sample_game" >/dev/null
}

# A backup that is not what the installer wrote (here one byte of it changed) is refused by
# every command, which changes nothing and names the backup.
case_damaged_backup() {
    local game
    game=$(fresh_game damaged)
    run --install "$(native "$game")"
    [ "$status" -eq 0 ] || return 1
    local backup="$game/cestina-zaloha/zaloha.dat"
    printf '\x00' | dd of="$backup" bs=1 seek=20 conv=notrunc status=none
    local before
    before=$(cd "$work" && find . -type f ! -name out ! -name err -print0 | sort -z | xargs -0 sha256sum)
    local command
    for command in --restore --install --status; do
        run "$command" "$(native "$game")"
        [ "$status" -eq 1 ] &&
            [ "$(tail -n1 "$work/err")" = "instalator: Zaloha je poskozena (cestina-zaloha/zaloha.dat), nic nebylo zmeneno." ] ||
            return 1
    done
    [ "$(cd "$work" && find . -type f ! -name out ! -name err -print0 | sort -z | xargs -0 sha256sum)" = "$before" ]
}

# A failure: the error display's words (message and full stop), status 1.
case_read_only_file() {
    local game
    game=$(fresh_game readonly)
    chmod a-w "$game/vornam.exe"
    run --install "$(native "$game")"
    chmod u+w "$game/vornam.exe"
    [ "$status" -eq 1 ] && [ "$(tail -n1 "$work/err")" = "instalator: File access denied." ] &&
        cmp -s "$game/vornam.exe" "$sample_game/vornam.exe" &&
        ! grep -qx Hotovo "$work/out"
}

# A size that differs: a warning line, and the run goes on to the end.
case_size_warning() {
    local game
    game=$(fresh_game size)
    printf 'X' >>"$game/qorgen.dat"
    run --install "$(native "$game")"
    [ "$status" -eq 0 ] && [ "$err" = "$kSizeWarning" ] && [ "$(tail -n1 "$work/out")" = Hotovo ] &&
        cmp -s "$game/vorna.dat" "$expected/vorna.dat" && cmp -s "$game/sound.ltx" "$expected/sound.ltx"
}

# Progress only on a terminal: never in the redirected runs above; on a terminal (script(1)
# gives the program one) the percentage of the current file is redrawn on one line, which is
# cleared before the next step's status.
case_progress_on_terminal() {
    local game
    game=$(fresh_game progress)
    run --install "$(native "$game")"
    if grep -q '%' "$work/err" || grep -q $'\r' "$work/err"; then
        return 1
    fi
    game=$(fresh_game progress)
    env -u DISPLAY -u WAYLAND_DISPLAY script -qec "$(printf '%q ' "$run_program" --install "$game")" \
        /dev/null >"$work/tty" 2>&1 </dev/null
    grep -qE $'\r +[0-9]+ %\r +\rUpravuji soubor VORNAM.EXE' "$work/tty" &&
        grep -q Hotovo "$work/tty" && same_files "$game" "$expected"
}

# The Windows installers' habits.
case_installer_switches() {
    local game
    game=$(fresh_game "inno game")
    run /SILENT "/DIR=$(native "$game")"
    [ "$status" -eq 0 ] && same_files "$game" "$expected" || return 1
    game=$(fresh_game "nsis game")
    # NSIS: /D= last, unquoted, spaces and all.
    # shellcheck disable=SC2046
    run /S $(printf '/D=%s' "$(native "$game")")
    [ "$status" -eq 0 ] && same_files "$game" "$expected" || return 1
    run /SILENT
    [ "$status" -eq 2 ]
}

check "--help" case_help
check "--version" case_version
check "usage errors" case_usage
check "--status of the original game, with and without a trailing separator" case_status_original
check "not a game folder" case_not_a_game_folder
check "install, install again, restore, restore without a backup" case_install_update_restore
check "read-only vornam.exe" case_read_only_file
check "a size that differs is a warning" case_size_warning
check "a damaged backup is refused by every command" case_damaged_backup
if [ -n "$wine_run" ]; then
    check "/SILENT /DIR= and /S /D=" case_installer_switches
else
    check "progress only on a terminal" case_progress_on_terminal
fi

finish_cases
