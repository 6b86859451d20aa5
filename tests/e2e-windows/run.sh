#!/usr/bin/env bash
# The Windows program end to end, in real windows: Wine under Xvfb with a window manager (Wine's
# windows take key presses only through one), keys pressed as a user would.
#
#   run.sh PROGRAM.exe WINDOW_TEXTS.exe SAMPLE_GAME EXPECTED [SCREENSHOT_FOLDER]
#
# PROGRAM.exe lies beside the int folder it installs from. The game folder is copied to the
# prefix's c:\vorna\, the program's default. Checked: a complete run leaves the game files byte
# for byte as EXPECTED, "Hotovo" and a disabled Start button; the same folder chosen in the
# folder chooser by keys (drive list, folder list, OK) installs as well; with "vornam.exe" read-only, the
# error box says "File access denied.", the first file is patched, "vornam.exe" is unchanged and
# Start stays enabled. Whatever window is open, the task bar shows one button for the program,
# named with the application title. WINDOW_TEXTS.exe reads the windows' texts as the user sees
# them.
# With SCREENSHOT_FOLDER, pictures of the main window, the chooser and the note are saved there,
# and one of the program in Wine's own desktop, whose task bar shows its button.
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
screenshots=${5:+$(realpath -m "$5")}
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"
readonly kChooserTitle="Najdi adresar"

work=$(mktemp -d /tmp/vorna-e2e-windows.XXXXXX)
# A prefix of this test's own, kept between runs under the program's build folder: its server
# is started and ended here, with this test's display.
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-windows-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")

# A display of our own, the window manager and a fresh Wine server for them.
start_session
# A prefix made here can lack Wine's own fonts (Debian's Wine 8 left c:\windows\Fonts empty),
# and "MS Sans Serif" then falls back to a wider face. The windows are shown in the face they
# were designed with, as on Windows.
fonts=$prefix/drive_c/windows/Fonts
if [ ! -e "$fonts/sserife.fon" ] && [ -e /usr/share/wine/fonts/sserife.fon ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
fi

shot() {
    if [ -n "$screenshots" ]; then
        mkdir -p "$screenshots"
        sleep 0.5
        timeout 20 import -frame -window "$1" "$screenshots/$2" || echo "no screenshot $2" >&2
    fi
}

start_program() {
    local game=$prefix/drive_c/vorna
    rm -rf "$game"
    cp -r "$sample_game" "$game"
    "$wine_run" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# Dismisses notices (pressing Enter in each) until the game files (the backup folder that the
# installation adds aside) are as expected or `limit`
# seconds have passed; prints how many it dismissed.
dismiss_notices_until_installed() {
    local limit=$1 dismissed=0 id
    for _ in $(seq $((limit * 5))); do
        id=$(find_window "$kAppTitle")
        if [ -n "$id" ]; then
            press "$id" Return
            dismissed=$((dismissed + 1))
            sleep 0.5
            continue
        fi
        if diff -r --exclude=cestina-zaloha "$prefix/drive_c/vorna" "$expected" >/dev/null 2>&1; then
            echo "$dismissed"
            return 0
        fi
        sleep 0.2
    done
    diff -r --exclude=cestina-zaloha "$prefix/drive_c/vorna" "$expected" >&2 || true
    fail "the game files did not become the expected ones"
}

# The task bar's buttons: exactly one, named with the application title.
check_taskbar() {
    local buttons
    buttons=$(window_texts --taskbar)
    [ "$buttons" = "$(printf 'taskbar\t%s' "$kAppTitle")" ] ||
        fail "not one task bar button \"$kAppTitle\" with $1 open: $buttons"
}

wait_program_end() {
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.2
    done
    fail "the program did not end when its window was closed"
}

printf '%s\n' "== complete run from c:\\vorna\\"
start_program
main=$(wait_window "$kMainTitle")
check_taskbar "the main window"
shot "$main" windows-main-window.png
if [ -n "$screenshots" ]; then
    # Zmenit cestu is before Start in the tab chain; Cancel before the folder list.
    press "$main" shift+Tab space
    chooser=$(wait_window "$kChooserTitle")
    shot "$chooser" windows-folder-chooser.png
    press "$chooser" shift+Tab Return
    sleep 1
    press "$main" Tab
fi
note=$(press_for_window "$main" "$kAppTitle" Return)  # Start has the focus
window_texts "Instalator " | grep -q "Ahoj, mam jenom par poznamek" || fail "the note was not shown"
check_taskbar "the translator's note"
shot "$note" windows-translator-note.png
press "$note" Return
dismissed=$(dismiss_notices_until_installed 60)
echo "files as expected; $dismissed notice(s) dismissed after the note"
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
echo "$state" | grep -qxF $'control\tButton\tdisabled\tStart' || fail "Start still enabled: $state"
echo "$state" | grep -qxF $'progress\t100\t0\t100' || fail "the bar is not full: $state"
# The designed client size; a dialog frame: close box, no minimize or maximize box, fixed size.
echo "$state" | grep -qxF $'frame\t469x135\tcaption,sysmenu,dialogframe' ||
    fail "not the main window's frame: $state"
press "$main" alt+F4
wait_program_end
cmp "$prefix/drive_c/vorna/sound.ltx" "$(dirname "$program")/int/sound.int"

printf '%s\n' "== c:\\vorna\\ chosen in the folder chooser by keys; the note dismissed by Escape"
start_program
main=$(wait_window "$kMainTitle")
# Zmenit cestu (before Start in the tab chain); the chooser starts at the program's current folder.
press "$main" shift+Tab space
chooser=$(wait_window "$kChooserTitle")
window_texts "Najdi adresar" | grep -qxF $'frame\t171x240\tcaption,sysmenu,toolwindow' ||
    fail "the chooser is no tool window of the designed size"
check_taskbar "the folder chooser"
# The drive list (after the folder list): "c" chooses C:, whose root the folder list then shows;
# back in the folder list "v" selects "vorna" and Enter opens it; OK is two stops on.
press "$chooser" Tab c
sleep 0.5
press "$chooser" shift+Tab v Return
sleep 0.5
press "$chooser" Tab Tab Return
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tC:\\vorna\\' ||
    fail "the chosen folder is not shown: $state"
press "$main" Tab Return  # from Zmenit cestu on to Start
note=$(wait_window "$kAppTitle")
# A notice: no icon, one button "OK".
notice=$(window_texts "Instalator ")
[ "$(echo "$notice" | grep -c $'^control\t')" = 2 ] &&
    echo "$notice" | grep -qxF $'control\tButton\tenabled\tOK' ||
    fail "the notice is not a text with one OK button: $notice"
press "$note" Escape
dismissed=$(dismiss_notices_until_installed 60)
press "$main" alt+F4
wait_program_end

echo "== read-only vornam.exe"
start_program
chmod a-w "$prefix/drive_c/vorna/vornam.exe"
main=$(wait_window "$kMainTitle")
note=$(press_for_window "$main" "$kAppTitle" Return)
press "$note" Return
box=""
for _ in $(seq 150); do
    box=$(window_texts "Instalator ")
    echo "$box" | grep -q "File access denied" && break
    if [ -n "$box" ]; then
        # a size notice before the failing step
        press "$(wait_window "$kAppTitle")" Return
    fi
    sleep 0.2
done
echo "$box" | grep -qxF $'control\tStatic\tenabled\tFile access denied.' ||
    fail "no error box saying \"File access denied.\": $box"
check_taskbar "the error box"
cmp "$prefix/drive_c/vorna/vorna.dat" "$expected/vorna.dat" || fail "vorna.dat not patched"
cmp "$prefix/drive_c/vorna/vornam.exe" "$sample_game/vornam.exe" || fail "vornam.exe changed"
press "$(wait_window "$kAppTitle")" Return
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tUpravuji soubor VORNAM.EXE' ||
    fail "the status is not that of the failed step: $state"
echo "$state" | grep -qxF $'control\tButton\tenabled\tStart' || fail "Start disabled: $state"
press "$main" alt+F4
wait_program_end
chmod u+w "$prefix/drive_c/vorna/vornam.exe"

if [ -n "$screenshots" ]; then
    # Wine's own desktop with its task bar ("shell"), to show the program's one button there.
    echo "== the task bar of Wine's desktop (a picture only)"
    "$wine_run" --kill "$program" 2>/dev/null || true
    "$wine_run" "$prefix/drive_c/windows/system32/explorer.exe" /desktop=shell,800x480 \
        "Z:${program//\//\\}" >"$work/desktop.log" 2>&1 &
    pids+=($!)
    desktop=$(wait_window "shell - Wine desktop")
    # The windows inside Wine's desktop are no X windows of their own: the program is given time.
    sleep 8
    timeout 20 import -window "$desktop" "$screenshots/windows-taskbar.png" ||
        echo "no screenshot windows-taskbar.png" >&2
fi
echo "3 passed, 0 failed"
