#!/usr/bin/env bash
# End-to-end run of the real program in a real X server, driven by key presses as a user would:
# Start, dismiss the translator's note, wait for the installation, Zavrit; then the game files
# must equal the expected ones byte for byte.
#
# usage: instalator_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#                          [<vorna-int>]
#
# With vorna-int, the program is the one file that `vorna-int pack` makes of the two, started alone
# beside an int folder of something else, which it must not read; and first a copy of it cut by
# its last byte must stop at Start with an error box, before the note, changing nothing. Without
# it, first the program beside an int folder whose script does not fit its kontrola.sha256 must.
# With lists of originals in the int folder, a game whose vornam.exe no list names must, too.
#
# VORNA_E2E_LAUNCH, when set, is a command put before each start of the program (the release
# test gives "chroot ROOT" to run it in a Debian root with the scratch folder bound at its path).
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
vorna_int=${5:+$(realpath "$5")}

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# The program beside its int folder; the game where the default path points for this HOME.
mkdir -p "$work/program" "$work/home/.wine/drive_c/vorna"
if [ -n "$vorna_int" ]; then
    "$vorna_int" pack "$int_folder" --program "$program" -o "$work/program/instalator" >/dev/null
    mkdir "$work/program/int"
    for f in "$int_folder"/*; do
        printf 'not a script\r\n' >"$work/program/int/$(basename "$f")"
    done
else
    cp "$program" "$work/program/instalator"
    cp -r "$int_folder" "$work/program/int"
fi
cp "$sample_game"/* "$work/home/.wine/drive_c/vorna/"
game="$work/home/.wine/drive_c/vorna"

cd "$work"
start_program() {
    HOME="$work/home" QT_QPA_PLATFORM=xcb ${VORNA_E2E_LAUNCH:-} "$1" >"$work/program.log" 2>&1 &
    app_pid=$!
}

# The id of the visible window whose title matches, waiting up to 15 s for it.

# Waits up to 15 s until no visible window's title matches.

notice_title='^Instalator cestiny do Tessmir:Vorna$'

# PROGRAM, a damaged installer, stops at Start with one box (its error), before the note, and
# changes nothing.
expect_one_error_box() {
    local before
    before=$(cd "$game" && find . -type f -exec sha256sum {} + | sort; find . | sort)
    start_program "$1"
    main=$(wait_window '^Instalace')
    press "$main" space
    box=$(wait_window "$notice_title")
    press "$box" Return
    wait_gone "$notice_title"
    # Had the note been the box, the run would go on now: nothing may change, no box follow.
    sleep 2
    if timeout 5 xdotool search --onlyvisible --name "$notice_title" >/dev/null 2>&1; then
        fail "a second box followed the damaged program's error ($2)"
    fi
    [ "$(cd "$game" && find . -type f -exec sha256sum {} + | sort; find . | sort)" = "$before" ] ||
        fail "the refused program changed the game ($2)"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    echo "ok: $2 stopped at Start with one box, nothing changed"
}

if [ -n "$vorna_int" ]; then
    size=$(stat -c %s "$work/program/instalator")
    head -c $((size - 1)) "$work/program/instalator" >"$work/program/damaged"
    chmod +x "$work/program/damaged"
    expect_one_error_box "$work/program/damaged" "a program cut by a byte"
else
    # Beside an int folder whose script no longer fits its kontrola.sha256.
    mkdir "$work/changed-int"
    cp "$program" "$work/changed-int/instalator"
    cp -r "$int_folder" "$work/changed-int/int"
    printf 'X' | dd of="$work/changed-int/int/vornam.int" bs=1 seek=20 conv=notrunc status=none
    expect_one_error_box "$work/changed-int/instalator" "an int folder that does not fit its list"
fi

# With lists of originals, a vornam.exe of a release that none names stops at Start the same way.
if [ -f "$int_folder/puvodni.sha256" ]; then
    printf 'X' | dd of="$game/vornam.exe" bs=1 seek=1000 conv=notrunc status=none
    expect_one_error_box "$work/program/instalator" "a vornam.exe of an unknown release"
    cp "$sample_game/vornam.exe" "$game/vornam.exe"
fi

start_program "$work/program/instalator"

main=$(wait_window '^Instalace')
[ "$(timeout 5 xdotool getwindowname "$main")" = "Instalace češtiny do Tessmir: Vorna" ] ||
    fail "main window caption: $(xdotool getwindowname "$main")"

press "$main" space  # Start has the focus when the window opens
note=$(wait_window "$notice_title")
press "$note" Return
wait_gone "$notice_title"

# The run ends with every file as expected and no further notice or error box.
files=(vorna.dat vornam.exe qorgen.dat sound.ltx)
done_ok=""
for _ in $(seq 100); do
    if timeout 5 xdotool search --onlyvisible --name "$notice_title" >/dev/null 2>&1; then
        fail "an unexpected notice or error box appeared during the run"
    fi
    all=yes
    for f in "${files[@]}"; do
        cmp -s "$game/$f" "$expected/$f" || all=""
    done
    if [ -n "$all" ]; then
        done_ok=yes
        break
    fi
    sleep 0.1
done
[ -n "$done_ok" ] || {
    for f in "${files[@]}"; do cmp "$game/$f" "$expected/$f" || true; done
    fail "the game files are not as expected"
}

# Start is disabled now, and the focus has moved on to Zavrit, which ends the program.
press "$main" space
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end on Zavrit"
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

for f in "${files[@]}"; do
    cmp "$game/$f" "$expected/$f" || fail "$f differs from the expected file"
done
if [ -n "$vorna_int" ]; then
    cmp "$game/cestina-zaloha/odinstalovat" "$program" ||
        fail "the uninstaller is not the program without its translation"
fi
echo "PASS: installed the sample game folder by key presses"
