#!/usr/bin/env bash
# The sample's second release: its int folder of both releases lints clean and checks with
# sha256sum -c, each release's puvodni.sha256 checks its own game folder and not the other, and
# the mixed choice of scripts (the int folder's vorna.int, qorgen.int and sound.int, the release
# folder's vornam.int) installed by the real program leaves that release's expected files.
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
    export VORNA_WINE_PREFIX_ROOT="$(dirname "$program")/../sample-releases-wine"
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
echo "sample releases: ok"
