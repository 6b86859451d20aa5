#!/usr/bin/env bash
# The Linux program's desktop entry, as the release archive lays it out: the entry, the icon
# and pridat-do-nabidky.sh beside the program, in a folder whose name has blanks and the
# characters the entry's quoting must escape. Checked: both the shipped entry and the one the
# script puts in the menu are valid (desktop-file-validate), named in plain ASCII; the menu's
# entry points at the icon, a 256-pixel PNG, and starting it (GLib's gio launch, as a desktop
# does) runs the program in that folder.
#
#   check_desktop_entry.sh RESOURCES_FOLDER ICON.png
set -euo pipefail

resources=$1
icon=$2
readonly kName="Instalator cestiny do Tessmir: Vorna"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

folder="$work/Stazene soubory/\$cestina & \"vorna\""
mkdir -p "$folder"
cp "$resources/instalator.desktop" "$resources/pridat-do-nabidky.sh" "$folder/"
cp "$icon" "$folder/instalator.png"
# The program's stand-in says where it ran from.
# shellcheck disable=SC2016  # $0 is the stand-in's own, expanded when it runs
printf '#!/bin/sh\nprintf "%%s" "$0" >"%s/started"\n' "$work" >"$folder/instalator"
chmod +x "$folder/instalator"

desktop-file-validate "$folder/instalator.desktop" || fail "the shipped entry is not valid"
grep -qxF "Name=$kName" "$folder/instalator.desktop" || fail "the entry is not named \"$kName\""
if LC_ALL=C grep -q '[^ -~]' "$folder/instalator.desktop"; then
    fail "the entry is not plain ASCII"
fi

XDG_DATA_HOME="$work/data" sh "$folder/pridat-do-nabidky.sh" >/dev/null
entry="$work/data/applications/vorna-cestina.desktop"
[ -f "$entry" ] || fail "no entry in the menu"
desktop-file-validate "$entry" || fail "the menu's entry is not valid"
grep -qxF "Name=$kName" "$entry" || fail "the menu's entry is not named \"$kName\""

menu_icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$menu_icon" ] || fail "the menu's icon $menu_icon is not there"
# A PNG's signature, then its header's width and height.
[ "$(od -An -tx1 -N8 "$menu_icon" | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$menu_icon" | tr -s ' ')" = " 0 0 1 0 0 0 1 0" ] ||
    fail "the icon is not 256 by 256 pixels"

gio launch "$entry" || fail "gio could not start the entry"
for _ in $(seq 50); do
    [ -s "$work/started" ] && break
    sleep 0.1
done
[ "$(cat "$work/started" 2>/dev/null)" = "$folder/instalator" ] ||
    fail "the entry did not start $folder/instalator"
echo "desktop entry: valid, in the menu with its icon, starts the program beside it"
