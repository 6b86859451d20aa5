#!/usr/bin/env bash
# The finder in the Windows program, under Wine: the registry's records (GOG's key, an uninstall
# entry, Steam's root with a library named in its libraryfolders.vdf), written with Wine's own
# reg.exe, found by --find in order and each once (a 32-bit prefix: both registry views are one);
# decoys (a value that is no path, an entry naming a file) not found. Then the window: without
# c:\vorna\ it shows the GOG folder and "Hra nalezena (GOG).", and Start installs there ("Hotovo").
#
#   finder.sh PROGRAM.exe WINDOW_TEXTS.exe SAMPLE_GAME EXPECTED
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"

work=$(mktemp -d /tmp/vorna-e2e-finder.XXXXXX)
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-windows-finder-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")

# A display of our own, the window manager and a fresh Wine server for them.
start_session
fonts=$prefix/drive_c/windows/Fonts
if [ ! -e "$fonts/sserife.fon" ] && [ -e /usr/share/wine/fonts/sserife.fon ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
fi

c=$prefix/drive_c
rm -rf "$c/vorna" "$c/GOG Games" "$c/Hry" "$c/steam" "$c/SteamLibrary"
reg() {
    "$wine_run" "$c/windows/system32/reg.exe" add "$@" /f >/dev/null 2>&1 ||
        fail "reg add $*"
}
reg 'HKLM\SOFTWARE\GOG.com\Games\1207658930' /v path /d 'C:\GOG Games\Tessmir Vorna'
reg 'HKLM\SOFTWARE\GOG.com\Games\1' /v path /d 'no path at all'
reg 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorna' /v InstallLocation \
    /d 'C:\Hry\Vorna\'
reg 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Soubor' /v InstallLocation \
    /d 'C:\Hry\Vorna\vorna.dat'
reg 'HKCU\Software\Valve\Steam' /v SteamPath /d 'c:/steam'

mkdir -p "$c/GOG Games" "$c/Hry" "$c/steam/steamapps" "$c/SteamLibrary/steamapps/common"
cp -r "$sample_game" "$c/GOG Games/Tessmir Vorna"
cp -r "$sample_game" "$c/Hry/Vorna"
cp -r "$sample_game" "$c/SteamLibrary/steamapps/common/Vorna"
printf '"libraryfolders"\r\n{\r\n\t"0"\r\n\t{\r\n\t\t"path"\t\t"c:\\\\steam"\r\n\t}\r\n\t"1"\r\n\t{\r\n\t\t"path"\t\t"C:\\\\SteamLibrary"\r\n\t}\r\n}\r\n' \
    >"$c/steam/steamapps/libraryfolders.vdf"
printf '"AppState"\r\n{\r\n\t"installdir"\t\t"Vorna"\r\n}\r\n' \
    >"$c/SteamLibrary/steamapps/appmanifest_999.acf"

echo "== --find"
status=0
"$wine_run" "$program" --find >"$work/out" 2>"$work/err" || status=$?
found=$(tr -d '\r' <"$work/out")
want='C:\GOG Games\Tessmir Vorna\
C:\Hry\Vorna\
C:\SteamLibrary\steamapps\common\Vorna\'
[ "$status" -eq 0 ] && [ "$found" = "$want" ] ||
    fail "--find gave status $status and: $found (stderr: $(cat "$work/err"))"
echo "ok: three folders, best first, each once"

echo "== the window"
"$wine_run" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
main=$(wait_window "$kMainTitle")
state=""
for _ in $(seq 50); do
    state=$(window_texts "Instalace ")
    echo "$state" | grep -qxF $'control\tStatic\tenabled\tHra nalezena (GOG).' && break
    sleep 0.2
done
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHra nalezena (GOG).' ||
    fail "no \"Hra nalezena (GOG).\": $state"
echo "$state" | grep -qxF $'control\tStatic\tenabled\tC:\\GOG Games\\Tessmir Vorna\\' ||
    fail "the found folder is not shown: $state"
note=$(press_for_window "$main" "$kAppTitle" Return)  # Start has the focus
press "$note" Return
game="$c/GOG Games/Tessmir Vorna"
for _ in $(seq 300); do
    id=$(find_window "$kAppTitle")
    if [ -n "$id" ]; then
        press "$id" Return
        sleep 0.5
        continue
    fi
    diff -r --exclude=cestina-zaloha "$game" "$expected" >/dev/null 2>&1 && break
    sleep 0.2
done
diff -r --exclude=cestina-zaloha "$game" "$expected" >&2 || fail "the found folder was not installed"
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
diff -r "$c/Hry/Vorna" "$sample_game" >/dev/null || fail "another found folder was changed"
press "$main" alt+F4
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
echo "PASS: the registry's records found, and the window installs in the first"
