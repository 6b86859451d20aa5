#!/usr/bin/env bash
# The mistakes translators make with vorna-int, each a row: the exit status, a piece of what the
# tool says, and the command; run as a translator runs it, on folders on disk. Each message names
# the file and the folder it concerns and says what to do.
#   translator_mistakes.sh PATH_TO_VORNA_INT
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# mistake STATUS TEXT ARGUMENT...: vorna-int ARGUMENT... exits with STATUS and says TEXT (on
# either stream; an empty TEXT: says nothing at all).
mistake() {
    local want=$1 text=$2
    shift 2
    "$tool" "$@" >"$work/out" 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL: vorna-int $* exited $got, expected $want"
        cat "$work/out"
        failures=$((failures + 1))
    elif [ -z "$text" ] && [ -s "$work/out" ]; then
        echo "FAIL: vorna-int $* said more than nothing:"
        cat "$work/out"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; then
        echo "FAIL: vorna-int $* does not say: $text"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

# The same folder, byte for byte, as the copy taken before.
unchanged() {
    if ! diff -r "$1" "$2" >/dev/null; then
        echo "FAIL: $1 changed"
        failures=$((failures + 1))
    fi
}

o=$work/original
t=$work/translated
mkdir -p "$o" "$t"
printf 'Vitej v lese. Cesta vede na sever.\rStrom.\rKamen.\r' >"$o/vorna.dat"
printf 'Vitej v lese. Cesta vede na sever.\rStrom.\rKamen.\rNovy text.' >"$t/vorna.dat"
printf 'MZ..Start game..Quit..' >"$o/vornam.exe"
printf 'MZ..Hrat  hru...Konec.' >"$t/vornam.exe"
printf 'qorgen' >"$o/qorgen.dat"
printf 'qORGEN' >"$t/qorgen.dat"
printf 'zvuky' >"$t/sound.ltx"
int=$work/int
mistake 0 "vornam.int: 1 zaznam" make "$o" "$t" "$int"
cp -r "$int" "$work/int-before"

# A longer vorna.dat grows through the blocks make writes for it: lint finds nothing to warn of.
mistake 0 "" lint "$int" "$o"
# make's summary shows what changes; folders given the other way round show it undone.
mistake 0 'vornam.int: 1 zaznam, 45 bajtu; 13 bajtu zmeneno: "MZ..Start game..Quit.." -> "MZ..Hrat  hru...Konec."' \
    make "$o" "$t" "$work/int-again"
mkdir -p "$work/swapped-original" && cp "$t"/vornam.exe "$t"/qorgen.dat "$work/swapped-original/"
cp "$o/vorna.dat" "$work/swapped-original/" && cp -r "$o" "$work/swapped-translated"
cp "$t/sound.ltx" "$work/swapped-translated/"
mistake 0 'vornam.int: 1 zaznam, 45 bajtu; 13 bajtu zmeneno: "MZ..Hrat  hru...Konec." -> "MZ..Start game..Quit.."' \
    make "$work/swapped-original" "$work/swapped-translated" "$work/int-swapped"

# An unset shell variable as the release's name, or no name: refused, the int folder as it was.
mistake 2 "vorna-int make --release '': jmeno vydani je prazdne (nenastavena promenna?); nic nebylo zapsano" \
    make --release "" "$o" "$t" "$int"
mistake 2 "Za volbou --release chybi NAME." make "$o" "$t" "$int" --release
unchanged "$int" "$work/int-before"

# Folders that are not there, or not folders.
mistake 1 "vorna-int make: slozka $work/orig-mian (s puvodnimi soubory hry) neexistuje; nic nebylo zapsano" \
    make "$work/orig-mian" "$t" "$work/int-new"
mkdir -p "$work/no-qorgen" && cp "$o/vorna.dat" "$o/vornam.exe" "$work/no-qorgen/"
mistake 1 "vorna-int make: soubor qorgen.dat chybi ve slozce $work/no-qorgen (hledan bez ohledu na velikost pismen); nic nebylo zapsano" \
    make "$work/no-qorgen" "$t" "$work/int-new"
printf 'not a folder' >"$work/int-file"
mistake 1 "vorna-int make: $work/int-file je soubor, ne slozka (int); nic nebylo zapsano" \
    make "$o" "$t" "$work/int-file"
mistake 1 "vorna-int check: slozka $work/nothere (hra) neexistuje" check "$int" "$work/nothere"
mistake 1 "vorna-int check: $work/int-file je soubor, ne slozka (int)" check "$work/int-file" "$o"
mistake 1 "vorna-int lint: chyba: slozka $work/nothere (int) neexistuje" lint "$work/nothere"
[ ! -e "$work/int-new" ] || { echo "FAIL: a refused make made its folder"; failures=$((failures + 1)); }
# check's arguments the other way round.
mistake 1 "vorna-int check: argumenty jsou asi prehozene: ve slozce $o jsou soubory hry a ve slozce $int skripty; prikaz je vorna-int check INT_DIR GAME_DIR" \
    check "$o" "$int"
# A script missing from the int folder, named with the folder.
cp -r "$int" "$work/int-partial" && rm "$work/int-partial/vornam.int" "$work/int-partial/kontrola.sha256"
mistake 1 "  chybi: skript vornam.int ve slozce $work/int-partial" check "$work/int-partial" "$o"
mistake 1 "vornam.int: chyba: skript chybi ve slozce $work/int-partial" lint "$work/int-partial"

# A text inserted into vorna.dat moves every text after it.
mkdir -p "$work/inserted" && cp "$t"/* "$work/inserted/"
printf 'Vitej v temnem lese. Cesta vede na sever.\rStrom.\rKamen.\r' >"$work/inserted/vorna.dat"
mistake 1 "vorna-int make: vorna.dat: na posunu 8 pribylo 7 bajtu a zbytek souboru se o ne posunul; texty musi ve vorna.dat zustat na svem miste" \
    make "$o" "$work/inserted" "$work/int-new"

# Another release of the game: gog's vornam.exe is another build.
store=$work/store
mkdir -p "$store" "$work/store-translated"
cp "$o"/* "$store/" && cp "$t"/* "$work/store-translated/"
printf 'XXMZ..Start game..Quit..' >"$store/vornam.exe"
printf 'XXMZ..Hrat  hru...Konec.' >"$work/store-translated/vornam.exe"
rel=$work/rel
cp -r "$int" "$rel"
mistake 0 "gog/vornam.int: 1 zaznam" make --release gog "$store" "$work/store-translated" "$rel"
# The store's game measured against the release's own script, not the int folder's.
mistake 0 "" lint "$rel" "$store"
mistake 0 "" lint "$rel" "$o"
# A bad number in the release's script, its checksum made to fit: lint reads it as the installer.
cp "$rel/gog/vornam.int" "$work/gog-vornam.int"
printf '24\r\n6x\r\nS\r\nH\r\n' >"$rel/gog/vornam.int"
(cd "$rel" && grep -v ' gog/vornam.int$' kontrola.sha256 >k.new && sha256sum gog/vornam.int >>k.new &&
    mv k.new kontrola.sha256)
mistake 1 "gog/vornam.int:2: chyba: Invalid numeric input (kod 106)" lint "$rel"
cp "$work/gog-vornam.int" "$rel/gog/vornam.int"
(cd "$rel" && grep -v ' gog/vornam.int$' kontrola.sha256 >k.new && sha256sum gog/vornam.int >>k.new &&
    mv k.new kontrola.sha256)
mistake 0 "" lint "$rel"
# The int folder made again: the release is stale, and lint names both ways out.
printf 'MZ..Hrat hru....Konec.' >"$t/vornam.exe"
mistake 0 "vornam.int" make "$o" "$t" "$rel"
mistake 1 "gog/puvodni.sha256: chyba: slozka vydani gog byla vytvorena k drivejsi hlavni slozce: spustte znovu vorna-int make --release gog PUVODNI PRELOZENE $rel (se soubory vydani gog), nebo vydani odstrante: vorna-int drop-release gog $rel" \
    lint "$rel"
mistake 1 "slozka vydani $rel/steam neexistuje (vydani ve slozce $rel: gog)" drop-release steam "$rel"
mistake 0 "vydani gog odstraneno: 2 soubory ze slozky $rel/gog" drop-release gog "$rel"
mistake 0 "" lint "$rel"
if [ -e "$rel/gog" ] || ! (cd "$rel" && sha256sum --check --strict --quiet kontrola.sha256); then
    echo "FAIL: the int folder after drop-release"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "every mistake answered as expected"
exit "$failures"
