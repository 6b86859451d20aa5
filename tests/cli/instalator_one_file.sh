#!/usr/bin/env bash
# The one-file installer: the program that `vorna-int pack` makes from the installer and an int
# folder, downloaded and started alone. It installs what the int folder beside a plain program
# installs, ignores an int folder beside itself, leaves the plain program as the uninstaller, and
# a copy cut short or changed stops before the note with nothing changed. A plain program with no
# int folder beside it says so before the note, too.
#
#   instalator_one_file.sh PROGRAM VORNA_INT INT_FOLDER SAMPLE_GAME EXPECTED [WINE_RUN]
#
# With WINE_RUN (scripts/wine-run.sh), PROGRAM and VORNA_INT are the Windows programs, run under
# Wine, and the folders are given to them as Windows paths (Z:\...).
set -euo pipefail

program=$(realpath "$1")
vorna_int=$(realpath "$2")
int_folder=$(realpath "$3")
sample_game=$(realpath "$4")
expected=$(realpath "$5")
wine_run=${6:+$(realpath "$6")}

readonly kDamaged="instalator: Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu."
readonly kNoInt="instalator: Vedle programu chybi slozka int: rozbalte prosim cely archiv."
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-one-file.XXXXXX)
if [ -n "$wine_run" ]; then
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../one-file-wine"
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

extension=
[[ $program == *.exe ]] && extension=.exe
# The download folder: the one file, and an int folder of something else beside it (an old
# translation left there), which a packed program must not read.
mkdir -p "$work/downloads/int"
for f in "$int_folder"/*; do
    printf 'not a script\r\n' >"$work/downloads/int/$(basename "$f")"
done
one_file="$work/downloads/cestina-vorna$extension"
run_with "$vorna_int" pack "$(native "$int_folder")" --program "$(native "$program")" \
    -o "$(native "$one_file")"
[ "$status" -eq 0 ] || {
    echo "vorna-int pack failed ($status): $err" >&2
    exit 1
}
program_size=$(stat -c %s "$program")
payload_size=$(($(stat -c %s "$one_file") - program_size))

case_packed_program_says_so() {
    run_with "$one_file" --help
    [ "$status" -eq 0 ] && grep -q 'Preklad nese tento program v sobe' "$work/out" || return 1
    run_with "$program" --help
    [ "$status" -eq 0 ] && grep -q 'z adresare int vedle programu' "$work/out"
}

# Installs as the classic layout does, the uninstaller it leaves is the plain program, and that
# uninstaller (which carries nothing) gives the originals back.
case_install_and_uninstall() {
    local game
    game=$(fresh_game one-file)
    run_with "$one_file" --install "$(native "$game")"
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$(tail -n1 "$work/out")" = Hotovo ] || return 1
    same_files "$game" "$expected" || return 1
    cmp -s "$game/cestina-zaloha/odinstalovat$extension" "$program" || return 1
    run_with "$one_file" --status "$(native "$game")"
    [ "$status" -eq 0 ] &&
        [ "$out" = $'vorna.dat: translated\nvornam.exe: translated\nqorgen.dat: translated\nsound.ltx: translated' ] ||
        return 1
    run_with "$game/cestina-zaloha/odinstalovat$extension" --restore "$(native "$game")"
    [ "$status" -eq 0 ] || return 1
    # A running Windows program cannot remove its own file: the uninstaller that restored from
    # the backup folder stays there alone, with no backup beside it.
    if [ -n "$extension" ] && [ -d "$game/cestina-zaloha" ]; then
        [ "$(ls -A "$game/cestina-zaloha")" = odinstalovat.exe ] || return 1
        rm -r "$game/cestina-zaloha"
    fi
    diff -r "$game" "$sample_game" >/dev/null
}

# A download cut short or changed: the error before the note, exit status 1, nothing changed.
case_damaged_copies() {
    local game before name size
    game=$(fresh_game damaged)
    for name in last-byte half-payload changed-byte; do
        case $name in
        last-byte) size=$((program_size + payload_size - 1)) ;;
        half-payload) size=$((program_size + payload_size / 2)) ;;
        changed-byte) size=$((program_size + payload_size)) ;;
        esac
        head -c "$size" "$one_file" >"$work/downloads/damaged$extension"
        if [ "$name" = changed-byte ]; then
            printf 'X' | dd of="$work/downloads/damaged$extension" bs=1 \
                seek=$((program_size + payload_size - 40)) conv=notrunc status=none
        fi
        chmod +x "$work/downloads/damaged$extension"
        before=$(tree_sum)
        local command
        for command in --install --status; do
            run_with "$work/downloads/damaged$extension" "$command" "$(native "$game")"
            [ "$status" -eq 1 ] && [ "$err" = "$kDamaged" ] && [ -z "$out" ] || {
                echo "  ($name, $command)" >&2
                return 1
            }
        done
        [ "$(tree_sum)" = "$before" ] || return 1
    done
}

case_no_int_folder() {
    local game before
    game=$(fresh_game no-int)
    mkdir -p "$work/alone"
    cp "$program" "$work/alone/"
    before=$(tree_sum)
    run_with "$work/alone/$(basename "$program")" --install "$(native "$game")"
    [ "$status" -eq 1 ] && [ "$err" = "$kNoInt" ] && [ -z "$out" ] && [ "$(tree_sum)" = "$before" ]
}

# pack takes only a plain installer of ours, and writes nothing otherwise.
case_pack_refuses() {
    local refused reason
    for refused in "$one_file:uz nese preklad" "$vorna_int:neni instalator cestiny"; do
        reason=${refused#*:}
        refused=${refused%%:*}
        run_with "$vorna_int" pack "$(native "$int_folder")" --program "$(native "$refused")" \
            -o "$(native "$work/refused")"
        [ "$status" -eq 1 ] && [[ $err == *"$reason"* ]] && [ ! -e "$work/refused" ] || return 1
    done
}

check "--help says where the translation comes from" case_packed_program_says_so
check "install from the one file, uninstall with the plain program it leaves" case_install_and_uninstall
check "a copy cut by a byte, by half its payload, or changed is refused" case_damaged_copies
check "no int folder and no payload" case_no_int_folder
check "pack refuses a packed program and a program that is no installer" case_pack_refuses
finish_cases
