#!/usr/bin/env bash
# The command line on a game folder it may not create files in: it never asks, it stops before
# the note with exit status 1 and a text that names the folder, and nothing has changed (no
# backup folder, no lock file, no game file touched).
#
#   instalator_protected.sh PROGRAM INT_FOLDER SAMPLE_GAME [WINE_RUN]
#
# The folders: one whose permission bits let the user write nothing (run as "nobody" when the
# test runs as root, which writes regardless of them; not under Wine, which runs as root here),
# and one on a tmpfs mounted read-only (mounting needs root: skipped without). Under Wine the
# read-only mount is refused as ERROR_ACCESS_DENIED and every process counts as elevated;
# VORNA_TEST_ELEVATION=limited stands for a limited token, =unknown for Windows XP. With WINE_RUN
# (scripts/wine-run.sh) PROGRAM is the Windows program, run under Wine, given Windows paths.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
wine_run=${4:+$(realpath "$4")}

readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-protected.XXXXXX)
chmod 755 "$work"
if [ -n "$wine_run" ]; then
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../protected-wine"
    export VORNA_WINE_PREFIX_ROOT
fi
finish() {
    if mountpoint -q "$work/ro" 2>/dev/null; then
        umount -l "$work/ro"
    fi
    if [ -n "$wine_run" ]; then
        "$wine_run" --kill "$program" || true
    fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
source "$(dirname "$0")/lib.sh"

# The program beside its int folder, where another user may read them.
mkdir -p "$work/program"
cp "$program" "$work/program/"
cp -r "$int_folder" "$work/program/int"
chmod -R a+rX "$work/program"
run_program=$work/program/$(basename "$program")

# The folder holds the game's four files as they were, and nothing else.
unchanged() {
    local f
    [ "$(ls -A "$1" | sort | tr '\n' ' ')" = "qorgen.dat sound.ltx vorna.dat vornam.exe " ] ||
        return 1
    for f in "${kFiles[@]}"; do
        cmp -s "$1/$f" "$sample_game/$f" || return 1
    done
}

refused_with() {
    [ "$status" -eq 1 ] && [ -z "$out" ] && [ "$err" = "instalator: $1" ]
}

case_folder_this_user_may_not_write() {
    local game
    game=$(fresh_game locked)
    chmod -R a+rX "$game"
    chmod 555 "$game"
    if [ "$(id -u)" -eq 0 ]; then
        status=0
        (cd / && runuser -u nobody -- env -u DISPLAY -u WAYLAND_DISPLAY "$run_program" \
            --install "$game") >"$work/out" 2>"$work/err" || status=$?
        out=$(cat "$work/out")
        err=$(cat "$work/err")
    else
        run_with "$run_program" --install "$game"
    fi
    chmod 755 "$game"
    refused_with "Do slozky hry nelze zapisovat ($game/): instalace potrebuje prava spravce. Nic nebylo zmeneno." &&
        unchanged "$game"
}

# A tmpfs mounted read-only at $work/ro holding the game; false where mounting is not allowed.
read_only_game() {
    mkdir -p "$work/ro"
    mount -t tmpfs -o size=1m tmpfs "$work/ro" 2>/dev/null || return 1
    cp "$sample_game"/* "$work/ro/"
    mount -o remount,ro "$work/ro"
}

case_read_only_file_system() {
    local folder
    folder="$(native "$work/ro")$(separator)"
    if [ -z "$wine_run" ]; then
        run_with "$run_program" --install "$(native "$work/ro")"
        # Run as root (the mount needs it): no user's rights help.
        refused_with "Slozka hry je na disku jen pro cteni ($folder). Nic nebylo zmeneno." &&
            unchanged "$work/ro"
    else
        # Elevated, as Wine counts every process, and with a limited token.
        run_with "$run_program" --install "$(native "$work/ro")"
        refused_with "Do slozky hry nelze zapisovat ani s pravy spravce ($folder). Nic nebylo zmeneno." &&
            unchanged "$work/ro" || return 1
        # A limited token, and XP, which knows no elevation: the command line still never asks.
        local elevation
        for elevation in limited unknown; do
            status=0
            VORNA_TEST_ELEVATION=$elevation "$wine_run" "$run_program" --install \
                "$(native "$work/ro")" >"$work/out" 2>"$work/err" || status=$?
            sed -i 's/\r$//' "$work/out" "$work/err"
            out=$(cat "$work/out")
            err=$(cat "$work/err")
            refused_with "Do slozky hry nelze zapisovat ($folder): instalace potrebuje prava spravce. Nic nebylo zmeneno." &&
                unchanged "$work/ro" || return 1
        done
    fi
}

if [ -z "$wine_run" ]; then
    check "a folder this user may not write" case_folder_this_user_may_not_write
else
    echo "skip a folder this user may not write: Wine runs as root here and ignores permission bits"
fi
if read_only_game; then
    check "a folder on a read-only file system" case_read_only_file_system
else
    echo "skip a folder on a read-only file system: mounting a tmpfs needs root"
fi
finish_cases
