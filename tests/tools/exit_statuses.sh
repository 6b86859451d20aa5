#!/usr/bin/env bash
# The exit statuses of the vorna-int program: 0 done, 1 refused or found, 2 a wrong command line,
# and check's 3 (every record applied already) and 4 (some apply, some are applied); and the
# Czech texts of its command line and of a refusal.
#   exit_statuses.sh PATH_TO_VORNA_INT
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
    local want=$1
    shift
    "$tool" "$@" >"$work/out" 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL: vorna-int $* exited $got, expected $want"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

# The last run's output holds the text.
says() {
    if ! grep -qF -- "$1" "$work/out"; then
        echo "FAIL: the output lacks: $1"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

mkdir -p "$work/original" "$work/translated"
printf 'abcdef' >"$work/original/vorna.dat"
printf 'abCDefgh' >"$work/translated/vorna.dat"
printf '0123456789' >"$work/original/VORNAM.EXE"
printf '01x3456789' >"$work/translated/vornam.exe"
printf 'q' >"$work/original/qorgen.dat"
printf 'q' >"$work/translated/qorgen.dat"
printf 'sound' >"$work/translated/sound.ltx"

expect 2
says "Chybi prikaz: make, check, lint, pack nebo drop-release."
says "Napovedu vypise volba --help."
expect 2 frobnicate
expect 2 make "$work/original" "$work/translated"
says "Chybi argument INT_DIR."
expect 2 make --bogus "$work/original" "$work/translated" "$work/int"
says "Neznamy argument: --bogus"
expect 2 check "$work/int"
says "Chybi argument GAME_DIR."
expect 0 --help
says "Pouziti: "
says "Prikazy:"
says "drop-release"
expect 0 make --help
says "zapise posuny sestnactkove (0x...)"

expect 0 make "$work/original" "$work/translated" "$work/int"
expect 0 lint "$work/int"
expect 0 lint "$work/int" "$work/original"
# The originals with the scripts: every record applies (0); the translation: every one is
# applied (3); a game translated in part, vorna.dat but not vornam.exe: some of each (4).
expect 0 check "$work/int" "$work/original"
expect 3 check "$work/int" "$work/translated"
mkdir -p "$work/half" && cp "$work/original"/* "$work/half/"
cp "$work/translated/vorna.dat" "$work/half/vorna.dat"
expect 4 check "$work/int" "$work/half"

# A game changed elsewhere: a record does not match.
mkdir -p "$work/changed" && cp "$work/original"/* "$work/changed/"
printf '01y3456789' >"$work/changed/VORNAM.EXE"
expect 1 check "$work/int" "$work/changed"

# A translation no script can carry: refused, and the int folder made before is left as it was.
cp -r "$work/int" "$work/int-before"
printf '01\r3456789' >"$work/translated/vornam.exe"
expect 1 make "$work/original" "$work/translated" "$work/int"
says "vornam.exe: posun 2: prelozeny bajt je 13 a meni se: znak CR by ukoncil radek hlidaneho textu; nic nebylo zapsano"
if ! diff -r "$work/int" "$work/int-before" >/dev/null || compgen -G "$work/int/*.new" >/dev/null; then
    echo "FAIL: a refused make changed the int folder"
    failures=$((failures + 1))
fi
expect 1 make "$work/original" "$work/missing" "$work/int2"
[ -e "$work/int2" ] && { echo "FAIL: a refused make created its folder"; failures=$((failures + 1)); }

# make writes the list of checksums that sha256sum itself accepts, in the int folder.
if ! (cd "$work/int" && sha256sum --check --strict --quiet kontrola.sha256) >"$work/out" 2>&1; then
    echo "FAIL: sha256sum -c refuses the list make wrote"
    cat "$work/out"
    failures=$((failures + 1))
fi
# A script edited by hand after make: check and lint name it, pack refuses the folder.
cp "$work/int/vornam.int" "$work/vornam.int.made"
printf '
' >>"$work/int/vornam.int"
expect 1 check "$work/int" "$work/original"
says "kontrola.sha256 nesedi k souborum: vornam.int (jiny obsah); instalator by se ohlasil jako poskozeny. Spustte znovu vorna-int make, nebo seznam smazte."
expect 1 lint "$work/int"
says "kontrola.sha256: chyba: kontrola.sha256 nesedi k souborum: vornam.int (jiny obsah)"
# A list that is no list: unreadable, with its line (after the four scripts and puvodni.sha256).
cp "$work/vornam.int.made" "$work/int/vornam.int"
expect 0 lint "$work/int"
printf 'Kontrolni soucty\n' >>"$work/int/kontrola.sha256"
expect 1 lint "$work/int"
says "kontrola.sha256 nelze precist (radek 6: radek nezacina 64 sestnactkovymi cislicemi a jmenem souboru)"
# Without the list the folder is fine; the hand edits below go without it.
rm "$work/int/kontrola.sha256"
printf '\r\n' >>"$work/int/vornam.int"
expect 0 lint "$work/int"
expect 0 check "$work/int" "$work/original"

# Lint: an error fails, a warning does not.
printf '10\r\n12x\r\n' >"$work/int/qorgen.int"
expect 1 lint "$work/int"
printf '10\r\n1\r\na\r\nb\r\n\x1a trailing' >"$work/int/qorgen.int"
expect 0 lint "$work/int"
rm "$work/int/sound.int"
expect 1 lint "$work/int"
expect 1 check "$work/int" "$work/original"

# make --release from the command line: a release of another vornam.exe build into a fresh int
# folder, a name that is no release folder's refused with nothing written.
mkdir -p "$work/store" "$work/store-translated"
cp "$work/original"/* "$work/store/" && cp "$work/translated"/* "$work/store-translated/"
printf '01x3456789' >"$work/translated/vornam.exe"
printf 'XX0123456789' >"$work/store/VORNAM.EXE"
printf 'XX01x3456789' >"$work/store-translated/vornam.exe"
printf 'abCDefgh' >"$work/store-translated/vorna.dat"
expect 0 make "$work/original" "$work/translated" "$work/rel"
says "puvodni.sha256: puvodni soubory hry, 3"
expect 1 make --release Gog "$work/store" "$work/store-translated" "$work/rel"
says "vorna-int make --release Gog: jmeno vydani smi mit jen mala pismena a-z, cislice a '-'; nic nebylo zapsano"
[ -e "$work/rel/Gog" ] && { echo "FAIL: a refused release made its folder"; failures=$((failures + 1)); }
expect 0 make --release gog "$work/store" "$work/store-translated" "$work/rel"
says "gog/vornam.int: 1 zaznam"
if ! (cd "$work/rel" && sha256sum --check --strict --quiet kontrola.sha256) >"$work/out" 2>&1 ||
    ! grep -q '  gog/vornam.int$' "$work/rel/kontrola.sha256"; then
    echo "FAIL: the list after make --release"
    cat "$work/out"
    failures=$((failures + 1))
fi
expect 0 lint "$work/rel"

[ "$failures" -eq 0 ] && echo "all exit statuses as expected"
exit "$failures"
