#!/usr/bin/env bash
# The int folder's kontrola.sha256 on the command line: a folder that fits its list installs, one
# whose script was cut or changed (or whose list is damaged or leaves a script out) stops before
# the note with the damaged-installer message, exit status 1 and nothing changed; a folder with
# no list installs as it is; and vorna-int pack will not pack a folder that does not fit its list.
#
#   instalator_checksums.sh PROGRAM VORNA_INT INT_FOLDER SAMPLE_GAME EXPECTED [WINE_RUN]
#
# INT_FOLDER is the sample's, which carries its list. With WINE_RUN (scripts/wine-run.sh),
# PROGRAM and VORNA_INT are the Windows programs, run under Wine, given Windows paths.
set -euo pipefail

program=$(realpath "$1")
vorna_int=$(realpath "$2")
int_folder=$(realpath "$3")
sample_game=$(realpath "$4")
expected=$(realpath "$5")
wine_run=${6:+$(realpath "$6")}

readonly kDamaged="instalator: Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu."
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-checksums.XXXXXX)
if [ -n "$wine_run" ]; then
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../checksums-wine"
    export VORNA_WINE_PREFIX_ROOT
fi
finish() {
    if [ -n "$wine_run" ]; then
        "$wine_run" --kill "$program" || true
    fi
    rm -rf "$work"
}
trap finish EXIT
source "$(dirname "$0")/lib.sh"

[ -f "$int_folder/kontrola.sha256" ] || {
    echo "the sample int folder has no kontrola.sha256" >&2
    exit 1
}

# A program folder: the program and a copy of the sample int folder beside it.
fresh_program() {
    rm -rf "${work:?}/$1"
    mkdir -p "$work/$1"
    cp "$program" "$work/$1/"
    cp -r "$int_folder" "$work/$1/int"
    printf '%s' "$work/$1/$(basename "$program")"
}

# The sample's list is what sha256sum itself accepts.
case_sha256sum_accepts_the_list() {
    (cd "$int_folder" && sha256sum --check --strict --quiet kontrola.sha256) >"$work/out" 2>"$work/err"
}

case_fitting_list_installs() {
    local run game
    run=$(fresh_program fitting)
    game=$(fresh_game fitting-game)
    run_with "$run" --install "$(native "$game")"
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$(tail -n1 "$work/out")" = Hotovo ] &&
        same_files "$game" "$expected"
}

# Each damage of the int folder beside the program: --install and --status stop before anything,
# with the one message.
case_damaged_folders() {
    local damage run game before command
    for damage in vorna-byte sound-cut list-without-qorgen list-line list-upper-case-bad; do
        run=$(fresh_program "$damage")
        game=$(fresh_game "$damage-game")
        case $damage in
        vorna-byte)
            printf 'X' | dd of="$work/$damage/int/vorna.int" bs=1 seek=30 conv=notrunc status=none
            ;;
        sound-cut)
            truncate -s -1 "$work/$damage/int/sound.int"
            ;;
        list-without-qorgen)
            sed -i '/qorgen.int/d' "$work/$damage/int/kontrola.sha256"
            ;;
        list-line)
            printf 'seznam kontrolnich souctu\n' >>"$work/$damage/int/kontrola.sha256"
            ;;
        list-upper-case-bad)
            # Names and digits in capitals still match; one digit of vornam.int's hash is off.
            awk '/vornam.int/ { d = substr($1, 64, 1); h = substr($1, 1, 63) (d == "0" ? "1" : "0")
                                print toupper(h) "  VORNAM.INT"; next } { print }' \
                "$work/$damage/int/kontrola.sha256" >"$work/list" &&
                mv "$work/list" "$work/$damage/int/kontrola.sha256"
            ;;
        esac
        before=$(tree_sum)
        for command in --install --status; do
            run_with "$run" "$command" "$(native "$game")"
            [ "$status" -eq 1 ] && [ "$err" = "$kDamaged" ] && [ -z "$out" ] || {
                echo "  ($damage, $command)" >&2
                return 1
            }
        done
        [ "$(tree_sum)" = "$before" ] || {
            echo "  ($damage: files changed)" >&2
            return 1
        }
    done
}

# Without the list the folder is read as it is: a changed sound file is installed.
case_no_list_is_read_as_it_is() {
    local run game
    run=$(fresh_program no-list)
    game=$(fresh_game no-list-game)
    rm "$work/no-list/int/kontrola.sha256"
    printf 'jiny zvuk' >>"$work/no-list/int/sound.int"
    run_with "$run" --install "$(native "$game")"
    [ "$status" -eq 0 ] && [ "$(tail -n1 "$work/out")" = Hotovo ] &&
        cmp -s "$game/sound.ltx" "$work/no-list/int/sound.int"
}

case_pack_refuses_a_folder_that_does_not_fit() {
    fresh_program pack >/dev/null
    printf 'X' | dd of="$work/pack/int/vornam.int" bs=1 seek=40 conv=notrunc status=none
    run_with "$vorna_int" pack "$(native "$work/pack/int")" --program "$(native "$program")" \
        -o "$(native "$work/packed")"
    [ "$status" -eq 1 ] && [ ! -e "$work/packed" ] &&
        [[ $err == *"kontrola.sha256 nesedi k souborum: vornam.int (jiny obsah)"* ]] &&
        [[ $err == *"Spustte znovu vorna-int make, nebo seznam smazte."* ]]
}

check "sha256sum -c accepts the sample's list" case_sha256sum_accepts_the_list
check "an int folder that fits its list installs" case_fitting_list_installs
check "a script changed or cut, a list damaged or short: refused, nothing changed" case_damaged_folders
check "an int folder without a list is read as it is" case_no_list_is_read_as_it_is
check "pack refuses an int folder that does not fit its list" case_pack_refuses_a_folder_that_does_not_fit
finish_cases
