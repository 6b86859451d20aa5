#!/usr/bin/env bash
# instalator --find on scratch home folders, each with the game in one kind of place that a store
# or launcher records, and decoys that must not be found. The real program, real files.
# Usage: instalator_find.sh PROGRAM SAMPLE_GAME
set -uo pipefail
program=$1
sample_game=$2
wine_run=""
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/lib.sh"

# A copy of the game at $1, its file names in capitals as some copies have them.
put_game() {
    mkdir -p "$1"
    cp "$sample_game/vorna.dat" "$1/VORNA.DAT"
    cp "$sample_game/vornam.exe" "$1/VornaM.exe"
    cp "$sample_game/qorgen.dat" "$1/qorgen.dat"
}

# Each case builds the home folder $home (and whatever it names under $case_dir) and sets
# `expected`: the lines --find must print, or nothing for a decoy.
steam_new_form() {
    local lib="$case_dir/SteamLibrary"
    mkdir -p "$home/.local/share/Steam/steamapps" "$lib/steamapps"
    cat >"$home/.local/share/Steam/steamapps/libraryfolders.vdf" <<VDF
"libraryfolders"
{
	"0"
	{
		"path"		"$home/.local/share/Steam"
		"label"		""
		"apps"		{ "228980"		"0" }
	}
	"1"
	{
		"path"		"$lib"
		"label"		"hry"
		"totalsize"		"0"
	}
}
VDF
    printf '"AppState"\n{\n\t"appid"\t\t"999"\n\t"installdir"\t\t"Tessmir Vorna"\n}\n' \
        >"$lib/steamapps/appmanifest_999.acf"
    put_game "$lib/steamapps/common/Tessmir Vorna"
    expected="$lib/steamapps/common/Tessmir Vorna/"
}

# The old form leaves the root's own library out; the root is reached through two links.
steam_old_form_linked_root() {
    local root="$case_dir/steam-root" lib="$case_dir/Hry Steam"
    mkdir -p "$root/steamapps" "$lib/steamapps" "$home/.steam" "$home/.local/share"
    ln -s "$root" "$home/.steam/steam"
    ln -s "$root" "$home/.local/share/Steam"
    printf '"LibraryFolders"\n{\n\t"TimeNextStatsReport"\t\t"1"\n\t"1"\t\t"%s"\n}\n' "$lib" \
        >"$root/steamapps/libraryfolders.vdf"
    printf '"AppState" { "installdir" "Vorna" }\n' >"$lib/steamapps/appmanifest_7.acf"
    printf '"AppState" { "installdir" "Vorna2" }\n' >"$root/steamapps/appmanifest_8.acf"
    put_game "$lib/steamapps/common/vorna"
    put_game "$root/steamapps/common/Vorna2"
    # Named as the first link reaches it.
    expected="$home/.steam/steam/steamapps/common/Vorna2/"$'\n'"$lib/steamapps/common/vorna/"
}

proton_prefix() {
    local pfx="$home/.local/share/Steam/steamapps/compatdata/999/pfx"
    mkdir -p "$pfx/dosdevices"
    ln -s ../drive_c "$pfx/dosdevices/c:"
    put_game "$pfx/drive_c/VORNA"
    expected="$pfx/drive_c/VORNA/"
}

lutris_yml() {
    local prefix="$case_dir/Games/tessmir-vorna"
    mkdir -p "$home/.config/lutris/games"
    put_game "$prefix/drive_c/Hry/Vorna"
    cat >"$home/.config/lutris/games/tessmir-vorna-1700000000.yml" <<YML
game:
  args: ''
  exe: '$prefix/drive_c/Hry/Vorna/VornaM.exe'
  prefix: $prefix
system:
  exe: /nothing/here/vornam.exe
wine:
  version: lutris-7.2
YML
    expected="$prefix/drive_c/Hry/Vorna/"
}

heroic_list() {
    mkdir -p "$home/.config/heroic/gog_store"
    put_game "$case_dir/Games/Heroic/Tessmir Vorna"
    cat >"$home/.config/heroic/gog_store/installed.json" <<JSON
{"installed":[{"platform":"windows","executable":"","install_path":"$case_dir/Games/Heroic/Tessmir Vorna","install_size":"16 MiB","is_dlc":false,"version":"1.0","appName":"1207","installedWithDLCs":false}]}
JSON
    expected="$case_dir/Games/Heroic/Tessmir Vorna/"
}

bottles_bottle() {
    local bottle="$home/.local/share/bottles/bottles/Vorna"
    mkdir -p "$bottle/dosdevices"
    ln -s ../drive_c "$bottle/dosdevices/c:"
    put_game "$bottle/drive_c/vorna"
    expected="$bottle/drive_c/vorna/"
}

# A 64-bit prefix's GOG key under Wow6432Node, the path as str(2): with a \x escape (a C with a
# caron), the folders' letter case not the record's.
gog_key_in_system_reg() {
    local prefix="$home/.wine"
    mkdir -p "$prefix/dosdevices" "$prefix/drive_c"
    ln -s ../drive_c "$prefix/dosdevices/c:"
    put_game "$prefix/drive_c/gog games/Tessmir Č"
    cat >"$prefix/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Wow6432Node\\GOG.com\\Games\\1207658930] 1700000000
#time=1d9a1b2c3d4e5f6
"gameID"="1207658930"
"path"=str(2):"C:\\GOG Games\\Tessmir \x010c"
"ver"=dword:00000001
REG
    expected="$prefix/drive_c/gog games/Tessmir Č/"
}

# Flatpak's homes: Lutris's game by its working_dir, and a bottle.
flatpak_homes() {
    local games="$home/.var/app/net.lutris.Lutris/data/lutris/games"
    local bottle="$home/.var/app/com.usebottles.bottles/data/bottles/bottles/Hry"
    mkdir -p "$games" "$bottle/drive_c"
    put_game "$case_dir/lutris-game"
    printf 'game:\n  working_dir: "%s"\n' "$case_dir/lutris-game" >"$games/vorna.yml"
    put_game "$bottle/drive_c/vorna"
    expected="$case_dir/lutris-game/"$'\n'"$bottle/drive_c/vorna/"
}

# $WINEPREFIX comes before ~/.wine.
wine_prefix_variable() {
    put_game "$case_dir/prefix/drive_c/vorna"
    put_game "$home/.wine/drive_c/Hry/Vorna"
    mkdir -p "$home/.wine/dosdevices"
    ln -s ../drive_c "$home/.wine/dosdevices/c:"
    printf 'WINE REGISTRY Version 2\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Vorna] 1\n"InstallLocation"="C:\\\\Hry\\\\Vorna\\\\"\n' \
        >"$home/.wine/user.reg"
    case_prefix="$case_dir/prefix"
    expected="$case_dir/prefix/drive_c/vorna/"$'\n'"$home/.wine/drive_c/Hry/Vorna/"
}

# The default folder comes first, the stores' records after it.
default_first() {
    put_game "$home/.wine/drive_c/vorna"
    heroic_list
    expected="$home/.wine/drive_c/vorna/"$'\n'"$expected"
}

only_vorna_dat() {
    mkdir -p "$home/.wine/drive_c/vorna"
    cp "$sample_game/vorna.dat" "$home/.wine/drive_c/vorna/"
    expected=""
}

stale_library() {
    mkdir -p "$home/.local/share/Steam/steamapps"
    printf '"libraryfolders" { "1" { "path" "/media/nikdo/SteamLibrary" } }\n' \
        >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    expected=""
}

record_pointing_to_a_file() {
    mkdir -p "$home/.config/heroic/gog_store" "$case_dir/game"
    put_game "$case_dir/game"
    printf '{"installed":[{"install_path":"%s"}]}' "$case_dir/game/VORNA.DAT" \
        >"$home/.config/heroic/gog_store/installed.json"
    expected=""
}

damaged_vdf() {
    local lib="$case_dir/lib"
    mkdir -p "$home/.local/share/Steam/steamapps" "$lib/steamapps"
    printf '"libraryfolders" { "1" { "path" "%s" } ' "$lib" \
        >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    printf '"AppState" { "installdir" "Vorna" }\n' >"$lib/steamapps/appmanifest_7.acf"
    put_game "$lib/steamapps/common/Vorna"
    expected=""
}

# A link loop as Steam's root, a manifest whose installdir climbs out, a 10,000-byte path.
loops_and_long_paths() {
    local long lib="$case_dir/lib"
    mkdir -p "$home/.steam" "$home/.local/share/Steam/steamapps" "$lib/steamapps"
    ln -s "$home/.steam/loop" "$home/.steam/steam"
    ln -s "$home/.steam/steam" "$home/.steam/loop"
    long=$(printf '/x%.0s' $(seq 5000))
    printf '"libraryfolders" { "1" "%s" "2" "%s" }\n' "$long" "$lib" \
        >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    printf '"AppState" { "installdir" ".." }\n' >"$lib/steamapps/appmanifest_7.acf"
    put_game "$lib/steamapps"
    expected=""
}

cases=(steam_new_form steam_old_form_linked_root proton_prefix lutris_yml heroic_list bottles_bottle
    gog_key_in_system_reg flatpak_homes wine_prefix_variable default_first only_vorna_dat stale_library record_pointing_to_a_file
    damaged_vdf loops_and_long_paths)

run_case() {
    local name=$1
    case_dir="$work/$name"
    home="$case_dir/home"
    mkdir -p "$home"
    case_prefix=""
    "$name"
    status=0
    env -u DISPLAY -u WINEPREFIX HOME="$home" ${case_prefix:+WINEPREFIX="$case_prefix"} \
        "$program" --find >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    if [ -n "$expected" ]; then
        [ "$status" -eq 0 ] && [ "$out" = "$expected" ] && [ ! -s "$work/err" ]
    else
        [ "$status" -eq 3 ] && [ -z "$out" ]
    fi || {
        echo "  expected: $expected" >&2
        return 1
    }
}

for name in "${cases[@]}"; do
    check "$name" run_case "$name"
done

# A library on a path that does not answer (the OS layer's test hook): what was found before it
# is printed when the limit passes, and the program ends.
silent_library() {
    case_dir="$work/silent"
    home="$case_dir/home"
    mkdir -p "$home/.local/share/Steam/steamapps" "$case_dir/dead"
    steam_new_form
    # A third library, after the game's, on the silent path.
    sed -i '$d' "$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    printf '\t"2" { "path" "%s" }\n}\n' "$case_dir/dead/lib" \
        >>"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    local started ended
    started=$(date +%s%N)
    status=0
    env -u DISPLAY -u WINEPREFIX HOME="$home" VORNA_TEST_SILENT_PATH="$case_dir/dead" \
        timeout 30 "$program" --find >"$work/out" 2>"$work/err" || status=$?
    ended=$(date +%s%N)
    out=$(cat "$work/out")
    echo "  --find with a silent library took $(((ended - started) / 1000000)) ms"
    # The silent library comes after the game's: found, then the limit (5 s) ends the wait.
    [ "$status" -eq 0 ] && [ "$out" = "$expected" ] && [ $((ended - started)) -lt 8000000000 ]
}
check silent_library silent_library

finish_cases
