#!/usr/bin/env bash
# The sample's second release: its int folder of both releases lints clean and checks with
# sha256sum -c, each release's puvodni.sha256 checks its own game folder and not the other, and
# the mixed choice of scripts (the int folder's vorna.int, qorgen.int and sound.int, the release
# folder's vornam.int) installed by the real program leaves that release's expected files; the
# real program, from the int folder of both releases and as a one-file installer, chooses those
# scripts itself, names the release in --status, restores it and refuses an unknown release.
#
#   sample_releases.sh PROGRAM VORNA_INT RELEASES_INT SAMPLE_GAME OTHER_GAME OTHER_EXPECTED
#                      [WINE_RUN]
set -euo pipefail

program=$(realpath "$1")
vorna_int=$(realpath "$2")
releases_int=$(realpath "$3")
sample_game=$(realpath "$4")
other_game=$(realpath "$5")
other_expected=$(realpath "$6")
wine_run=${7:+$(realpath "$7")}
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)

work=$(mktemp -d /tmp/vorna-sample-releases.XXXXXX)
if [ -n "$wine_run" ]; then
    VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../sample-releases-wine"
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

run_with "$vorna_int" lint "$(native "$releases_int")"
[ "$status" -eq 0 ] && [ -z "$out" ] || fail "lint of the int folder of both releases: $status $out"
(cd "$releases_int" && sha256sum --quiet --strict -c kontrola.sha256) ||
    fail "sha256sum -c kontrola.sha256"
(cd "$sample_game" && sha256sum --quiet --strict -c "$releases_int/puvodni.sha256") ||
    fail "the first release against its puvodni.sha256"
(cd "$other_game" && sha256sum --quiet --strict -c "$releases_int/gog/puvodni.sha256") ||
    fail "the other release against gog/puvodni.sha256"
! (cd "$other_game" && sha256sum --quiet --status -c "$releases_int/puvodni.sha256") ||
    fail "the other release passes the first release's list"
cmp -s "$sample_game/vorna.dat" "$other_game/vorna.dat" || fail "the releases' vorna.dat differ"
! cmp -s "$sample_game/vornam.exe" "$other_game/vornam.exe" || fail "the same vornam.exe"

# The other release, installed by the scripts it takes.
extension=
[[ $program == *.exe ]] && extension=.exe
mkdir -p "$work/program/int"
cp "$program" "$work/program/instalator$extension"
for f in vorna.int qorgen.int sound.int; do
    cp "$releases_int/$f" "$work/program/int/$f"
done
cp "$releases_int/gog/vornam.int" "$work/program/int/vornam.int"
game="$work/game-gog"
cp -r "$other_game" "$game"
run_with "$work/program/instalator$extension" --install "$(native "$game")"
[ "$status" -eq 0 ] || fail "--install of the other release: $status $err"
for f in "${kFiles[@]}"; do
    cmp -s "$game/$f" "$other_expected/$f" || fail "$f differs from the expected"
done

# The int folder of both releases beside the program, as it ships, and the one-file installer
# packed from it: each picks vornam.exe's script by its original. The other release installs,
# says which release it is of, runs a second time harmlessly and restores byte for byte; a
# vornam.exe of a release no list names is refused before the note, with exit status 6 and
# nothing changed.
readonly kOtherRelease="instalator: Soubor vornam.exe je z jineho vydani hry, nez pro ktere je tento preklad. Nic nebylo zmeneno."
mkdir -p "$work/shipped"
cp "$program" "$work/shipped/instalator$extension"
cp -r "$releases_int" "$work/shipped/int"
one_file="$work/cestina-vorna$extension"
run_with "$vorna_int" pack "$(native "$releases_int")" --program "$(native "$program")" \
    -o "$(native "$one_file")"
[ "$status" -eq 0 ] || fail "vorna-int pack of both releases: $status $err"
for installer in "$work/shipped/instalator$extension" "$one_file"; do
    what=$(basename "$installer")
    game="$work/game-gog-$what"
    rm -rf "$game" && cp -r "$other_game" "$game"
    run_with "$installer" --status "$(native "$game")"
    [ "$status" -eq 0 ] &&
        [ "$out" = $'vorna.dat: original\nvornam.exe: original (gog)\nqorgen.dat: original\nsound.ltx: original' ] ||
        fail "$what: --status of the other release: $status $out"
    for run in first second; do
        run_with "$installer" --install "$(native "$game")"
        [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$(tail -n1 "$work/out")" = Hotovo ] ||
            fail "$what: $run --install of the other release: $status $err"
        for f in "${kFiles[@]}"; do
            cmp -s "$game/$f" "$other_expected/$f" || fail "$what: $run run: $f differs"
        done
    done
    run_with "$installer" --status "$(native "$game")"
    [ "$out" = $'vorna.dat: translated\nvornam.exe: translated (gog)\nqorgen.dat: translated\nsound.ltx: translated' ] ||
        fail "$what: --status after the installation: $out"
    run_with "$installer" --restore "$(native "$game")"
    [ "$status" -eq 0 ] || fail "$what: --restore: $status $err"
    for f in "${kFiles[@]}"; do
        cmp -s "$game/$f" "$other_game/$f" || fail "$what: the restore's $f differs"
    done

    game="$work/game-unknown-$what"
    rm -rf "$game" && cp -r "$other_game" "$game"
    printf 'X' | dd of="$game/vornam.exe" bs=1 seek=1000 conv=notrunc status=none
    before=$(cd "$game" && find . -print0 | sort -z | xargs -0 sha256sum 2>/dev/null; find . | sort)
    run_with "$installer" --install "$(native "$game")"
    [ "$status" -eq 6 ] && [ "$err" = "$kOtherRelease" ] && [ -z "$out" ] ||
        fail "$what: --install of an unknown release: $status '$out' '$err'"
    [ "$(cd "$game" && find . -print0 | sort -z | xargs -0 sha256sum 2>/dev/null; find . | sort)" = "$before" ] ||
        fail "$what: the refused run changed the folder"
    run_with "$installer" --status "$(native "$game")"
    [ "$status" -eq 0 ] &&
        [ "$out" = $'vorna.dat: original\nvornam.exe: unknown release\nqorgen.dat: original\nsound.ltx: original' ] ||
        fail "$what: --status of an unknown release: $status $out"
done

# vorna-int check names the release each file is of, or that none fits (exit status 1). The
# other release's vornam.int has a record its original does not hold, which check reports.
run_with "$vorna_int" check "$(native "$releases_int")" "$(native "$other_game")"
grep -qx '  vydani: gog' "$work/out" && grep -qx '  vydani: hlavni slozka' "$work/out" ||
    fail "vorna-int check of the other release: $status $out"
run_with "$vorna_int" check "$(native "$releases_int")" "$(native "$work/game-unknown-$(basename "$one_file")")"
[ "$status" -eq 1 ] && grep -q '^  vydani: zadne' "$work/out" &&
    grep -q 'vornam.exe: je z jineho vydani hry' "$work/err" ||
    fail "vorna-int check of an unknown release: $status $out $err"
echo "sample releases: ok"
