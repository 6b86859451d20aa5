#!/usr/bin/env bash
# The window over a translated folder, and the uninstaller, end to end in a real X server by key
# presses: Start with the sample int folder installs it; Start again, the program now beside a
# newer int folder, updates the folder to exactly what the newer one makes of the original game;
# then the copy of the program that the installation left in the backup folder, started under
# its uninstaller name, restores the original game byte for byte and removes the backup folder.
#
# usage: update_uninstall_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#                                <newer int folder> <newer expected folder>
#
# VORNA_E2E_LAUNCH, when set, is a command put before each start of the program (the release
# test gives "chroot ROOT" to run it in a Debian root with the scratch folder bound at its path).
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
newer_int_folder=$(realpath "$5")
newer_expected=$(realpath "$6")

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

mkdir -p "$work/program" "$work/home/.wine/drive_c/vorna"
cp "$program" "$work/program/instalator"
cp -r "$int_folder" "$work/program/int"
cp "$sample_game"/* "$work/home/.wine/drive_c/vorna/"
game="$work/home/.wine/drive_c/vorna"
files=(vorna.dat vornam.exe qorgen.dat sound.ltx)
notice_title='^Instalator cestiny do Tessmir:Vorna$'

same_files() {
    local f
    for f in "${files[@]}"; do
        cmp -s "$game/$f" "$1/$f" || return 1
    done
}

# Waits until the game files equal those in $1, failing on any notice or error box meanwhile.
wait_files() {
    for _ in $(seq 100); do
        if timeout 5 xdotool search --onlyvisible --name "$notice_title" >/dev/null 2>&1; then
            fail "an unexpected notice or error box appeared during the run"
        fi
        same_files "$1" && return 0
        sleep 0.1
    done
    for f in "${files[@]}"; do cmp "$game/$f" "$1/$f" || true; done
    fail "the game files are not those of $1"
}

# Start over the game folder with the program's int folder; returns when the files are $1's.
install_by_window() {
    cd "$work"
    HOME="$work/home" QT_QPA_PLATFORM=xcb ${VORNA_E2E_LAUNCH:-} "$work/program/instalator" >"$work/program.log" 2>&1 &
    app_pid=$!
    local main note
    main=$(wait_window '^Instalace')
    press "$main" space  # Start has the focus
    note=$(wait_window "$notice_title")
    press "$note" Return
    wait_gone "$notice_title"
    wait_files "$1"
    close_and_wait "$main"  # Start is disabled, the focus is on Zavrit
}

install_by_window "$expected"
echo "ok   installed the sample"

# The translator's next version beside the program; Start over the translated folder.
rm -rf "$work/program/int"
cp -r "$newer_int_folder" "$work/program/int"
install_by_window "$newer_expected"
echo "ok   Start over the translated folder gave the newer version's files"

# The uninstaller in the backup folder, the one folder the installation added.
backups=("$game"/*/)
[ "${#backups[@]}" -eq 1 ] && [ -d "${backups[0]}" ] || fail "not one backup folder: ${backups[*]}"
uninstaller="${backups[0]}odinstalovat"
[ -x "$uninstaller" ] || fail "no uninstaller in ${backups[0]}: $(ls "${backups[0]}")"
cmp -s "$uninstaller" "$program" || fail "the uninstaller is not the program"

cd "$work"
HOME="$work/home" QT_QPA_PLATFORM=xcb ${VORNA_E2E_LAUNCH:-} "$uninstaller" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_window '^Odinstalace cestiny do Tessmir: Vorna$')
press "$window" space  # Odinstalovat has the focus
wait_files "$sample_game"
for _ in $(seq 100); do
    [ -d "${backups[0]}" ] || break
    sleep 0.1
done
[ -d "${backups[0]}" ] && fail "the backup folder is still there"
diff -r "$game" "$sample_game" >/dev/null || fail "the game folder is not the original: $(diff -r "$game" "$sample_game")"
close_and_wait "$window"  # Odinstalovat is disabled, the focus is on Zavrit
echo "ok   the uninstaller restored the original game and removed the backup folder"
echo "PASS: update by Start and restore by the uninstaller, by key presses"
