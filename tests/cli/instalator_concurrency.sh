#!/usr/bin/env bash
# Two runs of the real program on one game folder at once, as a double click twice or a
# packager's script beside the window starts them: install and install, install and restore,
# update and restore, --status beside an install. Each round starts the second run a random few
# milliseconds after the first, on game files large enough (16 MiB) that the runs overlap. One of
# two runs that meet is refused with its text and exit status 5 and changes nothing; afterwards the
# folder is wholly one of the states the runs could leave, a restore gives the originals back byte
# for byte, and nothing of the lock is left in the folder.
#
#   instalator_concurrency.sh PROGRAM INT_FOLDER SAMPLE_GAME EXPECTED INT_V2 EXPECTED_V2 ROUNDS
#                             [WINE_RUN]
#
# With WINE_RUN (scripts/wine-run.sh), PROGRAM is the Windows program, run under Wine.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
int_v2=$(realpath "$5")
expected_v2=$(realpath "$6")
rounds=$7
wine_run=${8:+$(realpath "$8")}

readonly kBusy="instalator: V teto slozce prave probiha jina instalace nebo odinstalace."
readonly kPatched=(vorna.dat vornam.exe qorgen.dat)
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)
export LC_ALL=C

work=$(mktemp -d /tmp/vorna-concurrency.XXXXXX)
if [ -n "$wine_run" ]; then
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../concurrency-wine"
    export VORNA_WINE_PREFIX_ROOT
fi
finish() {
    wait || true
    if [ -n "$wine_run" ]; then
        "$wine_run" --kill "$program" || true
    fi
    rm -rf "$work"
}
trap finish EXIT

# The sample made large: every patched file gets the same 16 MiB (4 MiB for qorgen.dat) of
# pseudo-random bytes appended, the game, the translations and the scripts' expected sizes alike,
# so the translations stay what the scripts make of the original.
head -c $((16 << 20)) /dev/urandom >"$work/tail"
pad() {
    local from=$1 to=$2 file=$3 count=$4
    cat "$from/$file" <(head -c "$count" "$work/tail") >"$to/$file"
}
tail_of() {
    case $1 in qorgen.dat) echo $((4 << 20)) ;; *) echo $((16 << 20)) ;; esac
}
make_int() {
    local from=$1 to=$2 f script size
    mkdir -p "$to"
    cp "$from"/* "$to/"
    # The scripts' sizes are edited below: the sample's list of checksums no longer fits them.
    rm -f "$to/kontrola.sha256"
    for f in "${kPatched[@]}"; do
        script=${f%.*}.int
        size=$(($(stat -c %s "$sample_game/$f") + $(tail_of "$f")))
        sed -i "1s/^[0-9]*/$size/" "$to/$script"
    done
}
make_game() {
    local from=$1 to=$2 f
    mkdir -p "$to"
    for f in "${kPatched[@]}"; do
        pad "$from" "$to" "$f" "$(tail_of "$f")"
    done
    cp "$from/sound.ltx" "$to/"
}
make_game "$sample_game" "$work/original"
make_game "$expected" "$work/translated"
make_game "$expected_v2" "$work/translated-v2"
# The program twice, beside the int folder and beside its newer edition (an update).
for edition in 1 2; do
    mkdir -p "$work/program$edition"
    cp "$program" "$work/program$edition/"
done
make_int "$int_folder" "$work/program1/int"
make_int "$int_v2" "$work/program2/int"
program_name=$(basename "$program")
sync

source "$(dirname "$0")/lib.sh"

# Runs program EDITION with the arguments into $work/NAME.out, .err and .status.
start() {
    local name=$1 edition=$2
    shift 2
    (
        status=0
        if [ -n "$wine_run" ]; then
            "$wine_run" "$work/program$edition/$program_name" "$@" \
                >"$work/$name.out" 2>"$work/$name.err" || status=$?
            sed -i 's/\r$//' "$work/$name.out" "$work/$name.err"
        else
            env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
                "$work/program$edition/$program_name" "$@" \
                >"$work/$name.out" 2>"$work/$name.err" || status=$?
        fi
        echo "$status" >"$work/$name.status"
    ) &
}
status_of() { cat "$work/$1.status"; }

passed=0
failed=0
refusals=0
failures=()
fail() {
    failed=$((failed + 1))
    failures+=("$1")
    echo "FAIL $1" >&2
    local name
    for name in first second; do
        echo "  $name: status $(cat "$work/$name.status" 2>/dev/null)" \
            "stderr: $(head -c 600 "$work/$name.err" 2>/dev/null)" >&2
    done
}

# The state of the game folder: original, translated, translated-v2, or mixed.
state_of() {
    local reference
    for reference in original translated translated-v2; do
        if same_files "$1" "$work/$reference"; then
            echo "$reference"
            return
        fi
    done
    echo mixed
}

# Whether run NAME ended with one of the allowed statuses; a refusal must say why.
ended_well() {
    local name=$1 status
    shift
    status=$(status_of "$name")
    if [ "$status" -eq 5 ]; then
        refusals=$((refusals + 1))
        grep -qxF "$kBusy" "$work/$name.err" || return 1
        return 0
    fi
    local allowed
    for allowed in "$@"; do
        [ "$status" -eq "$allowed" ] && return 0
    done
    return 1
}

# Only the game's files and the backup folder: no lock file, nothing half written.
nothing_else_left() {
    local entries
    entries=$(find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -v -x -e vorna.dat -e vornam.exe -e qorgen.dat -e sound.ltx \
        -e cestina-zaloha || true)
    [ -z "$entries" ]
}

# Gives the originals back where a backup is left.
restores_originals() {
    local game=$1 status=0
    if [ -d "$game/cestina-zaloha" ]; then
        if [ -n "$wine_run" ]; then
            "$wine_run" "$work/program1/$program_name" --restore "$(native "$game")" \
                >/dev/null 2>&1 || status=$?
        else
            "$work/program1/$program_name" --restore "$game" >/dev/null 2>&1 || status=$?
        fi
        [ "$status" -eq 0 ] || return 1
    fi
    same_files "$game" "$work/original" && [ ! -e "$game/cestina-zaloha" ]
}

# One round: PREPARE brings a fresh folder to where the runs start; the first run is started,
# then the second a random 0-39 ms later; both must end as allowed, the folder must be wholly one
# of the allowed states.
#   round NAME PREPARE "FIRST_EDITION FIRST_ARGS" FIRST_ALLOWED "SECOND..." SECOND_ALLOWED STATES
round() {
    local name=$1 prepare=$2 first=$3 first_allowed=$4 second=$5 second_allowed=$6 states=$7
    local game=$work/game
    rm -rf "$game" "$work"/first.* "$work"/second.*
    cp -r "$work/original" "$game"
    "$prepare" "$game"
    sync
    local option edition
    read -r edition option <<<"$first"
    local first_option=$option
    start first "$edition" "$option" "$(native "$game")"
    sleep "$(printf '0.%03d' $((RANDOM % 40)))"
    read -r edition option <<<"$second"
    start second "$edition" "$option" "$(native "$game")"
    wait
    local state
    state=$(state_of "$game")
    # shellcheck disable=SC2086
    if ! ended_well first $first_allowed || ! ended_well second $second_allowed; then
        fail "$name: a run ended badly"
    elif [[ " $states " != *" $state "* ]]; then
        fail "$name: the folder is $state"
    elif [ "$first_option" = --install ] && [ "$option" = --status ] &&
        [ "$(status_of first)" -eq 0 ] && [ "$state" != translated ]; then
        fail "$name: the installation succeeded, yet the folder is $state"
    elif ! nothing_else_left "$game"; then
        fail "$name: left $(ls -A "$game" | tr '\n' ' ')"
    elif [ "$option" = --status ] && [ "$(status_of second)" -eq 0 ] &&
        ! grep -qx 'sound.ltx: [a-z ]*' "$work/second.out"; then
        fail "$name: --status printed $(cat "$work/second.out")"
    elif ! restores_originals "$game"; then
        fail "$name: the final restore did not give the originals back"
    else
        passed=$((passed + 1))
    fi
}

as_it_is() { :; }
installed() {
    local status=0
    if [ -n "$wine_run" ]; then
        "$wine_run" "$work/program1/$program_name" --install "$(native "$1")" \
            >/dev/null 2>&1 || status=$?
    else
        "$work/program1/$program_name" --install "$1" >/dev/null 2>&1 || status=$?
    fi
    [ "$status" -eq 0 ] && same_files "$1" "$work/translated"
}

for i in $(seq "$rounds"); do
    round "install and install $i" as_it_is "1 --install" 0 "1 --install" 0 translated
    # A restore that comes first finds no backup (4); one that comes after gives the original.
    round "install and restore $i" as_it_is "1 --install" 0 "1 --restore" "0 4" \
        "translated original"
    round "update and restore $i" installed "2 --install" 0 "1 --restore" 0 \
        "translated-v2 original"
    round "restore and update $i" installed "1 --restore" 0 "2 --install" 0 \
        "translated-v2 original"
    # A --status that reads first holds the folder: the installation is refused then and the
    # folder stays the original.
    round "install and --status $i" as_it_is "1 --install" 0 "1 --status" 0 "translated original"
done

echo "$passed rounds passed, $failed failed, $refusals runs refused"
[ "$failed" -eq 0 ] || {
    printf 'failed: %s\n' "${failures[@]}" >&2
    exit 1
}
# Natively the runs overlap in most rounds: a test where none met would have tested nothing.
if [ -z "$wine_run" ] && [ "$refusals" -eq 0 ]; then
    echo "no run was refused: the runs never overlapped" >&2
    exit 1
fi
