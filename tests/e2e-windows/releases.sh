#!/usr/bin/env bash
# The Windows program and the sample's other release, end to end under Wine, Xvfb and a window
# manager, by key presses:
#
#   releases.sh PROGRAM.exe WINDOW_TEXTS.exe RELEASES_INT OTHER_GAME OTHER_EXPECTED VORNA_INT.exe
#
# Beside the int folder of both releases, Start on a game whose vornam.exe no list of originals
# names shows the error box naming the file, before the note, and changes nothing; the one file
# that vorna-int pack makes of the program and that int folder then installs the other release
# with the scripts its originals choose, byte for byte as OTHER_EXPECTED.
set -euo pipefail

program=$(realpath "$1")
texts=$(realpath "$2")
releases_int=$(realpath "$3")
other_game=$(realpath "$4")
other_expected=$(realpath "$5")
vorna_int=$(realpath "$6")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
source "$here/lib.sh"

readonly kMainTitle="Instalace češtiny do Tessmir: Vorna"
readonly kAppTitle="Instalator cestiny do Tessmir:Vorna"
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)
readonly kOtherRelease="Soubor vornam.exe je z jineho vydani hry, nez pro ktere je tento preklad. Nic nebylo zmeneno."

work=$(mktemp -d /tmp/vorna-e2e-releases.XXXXXX)
# A prefix of this test's own, kept between runs under the program's build folder.
VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../e2e-releases-wine"
export VORNA_WINE_PREFIX_ROOT
prefix=$("$wine_run" --prefix "$program")
game=$prefix/drive_c/vorna

start_session

snapshot() {
    (cd "$game" && find . -type f -exec sha256sum {} + | sort && find . | sort)
}

# A vornam.exe of a release that no list names.
rm -rf "$game"
cp -r "$other_game" "$game"
printf 'X' | dd of="$game/vornam.exe" bs=1 seek=1000 conv=notrunc status=none
before=$(snapshot)
mkdir -p "$work/program"
cp "$program" "$work/program/instalator.exe"
cp -r "$releases_int" "$work/program/int"
"$wine_run" "$work/program/instalator.exe" >"$work/program.log" 2>&1 &
pids+=($!)
main=$(wait_window "$kMainTitle")
box=$(press_for_window "$main" "$kAppTitle" Return)  # Start has the focus
texts_of_box=$(window_texts "Instalator ")
echo "$texts_of_box" | grep -qxF $'control\tStatic\tenabled\t'"$kOtherRelease" ||
    fail "no error box saying \"$kOtherRelease\": $texts_of_box"
press "$box" Return
wait_gone "$kAppTitle"
sleep 2
[ -z "$(find_window "$kAppTitle")" ] || fail "a second box followed the error: $(window_texts "Instalator ")"
[ "$(snapshot)" = "$before" ] || fail "the refused run changed the game folder"
press "$main" alt+F4
wait_gone "$kMainTitle"
echo "ok   a vornam.exe of an unknown release stopped at Start with its error box, nothing changed"

# The other release by the one file.
rm -rf "$game"
cp -r "$other_game" "$game"
mkdir -p "$work/downloads"
"$wine_run" "$vorna_int" pack "Z:${releases_int//\//\\}" --program "Z:${program//\//\\}" \
    -o "Z:${work//\//\\}\\downloads\\cestina-vorna.exe" >"$work/pack.log" 2>&1 ||
    fail "vorna-int pack: $(cat "$work/pack.log")"
"$wine_run" "$work/downloads/cestina-vorna.exe" >"$work/program.log" 2>&1 &
pids+=($!)
main=$(wait_window "$kMainTitle")
note=$(press_for_window "$main" "$kAppTitle" Return)
press "$note" Return
wait_gone "$kAppTitle"
done_ok=""
for _ in $(seq 300); do
    if [ -n "$(find_window "$kAppTitle")" ]; then
        fail "a notice or error box: $(window_texts "Instalator ")"
    fi
    all=yes
    for f in "${kFiles[@]}"; do
        cmp -s "$game/$f" "$other_expected/$f" || all=""
    done
    [ -n "$all" ] && done_ok=yes && break
    sleep 0.2
done
[ -n "$done_ok" ] || fail "the other release's files are not as expected"
sleep 1
state=$(window_texts "Instalace ")
echo "$state" | grep -qxF $'control\tStatic\tenabled\tHotovo' || fail "no \"Hotovo\": $state"
press "$main" alt+F4
wait_gone "$kMainTitle"
echo "ok   the one file installed the other release by the scripts its originals choose"
