#!/usr/bin/env bash
# What the Windows program's `--install` costs under Wine, for this build's instalator.exe and
# another one (the commit before a change), by turns in one Wine server: each round a fresh copy
# of the game folder (made durable with `sync`), then `--install` into it. Prints the median of
# each and how much slower this one is. Under qemu-i386 (docs/windows.md) a run is mostly the
# emulated process's start; the medians still compare the two programs on the same footing.
#
# usage: scripts/measure/wine-install-cost.sh INSTALATOR.exe OTHER_INSTALATOR.exe INT GAME [runs]
#        (default 9 runs; INT the int folder, GAME the original game folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
this=$(realpath "$1"); other=$(realpath "$2"); int=$(realpath "$3"); game=$(realpath "$4")
runs=${5:-9}
wine_run="$here/scripts/wine-run.sh"
export VORNA_WINE_PREFIX_ROOT=${VORNA_WINE_PREFIX_ROOT:-$(dirname "$this")/../wine-install-cost}
prefix=$("$wine_run" --prefix "$this")
"$wine_run" "$this" --version >/dev/null  # the prefix is made by its first run
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -rf "$prefix/drive_c/cost"' EXIT
for name in this other; do
    mkdir -p "$prefix/drive_c/cost/$name"
    cp -r "$int" "$prefix/drive_c/cost/$name/int"
done
cp "$this" "$prefix/drive_c/cost/this/instalator.exe"
cp "$other" "$prefix/drive_c/cost/other/instalator.exe"
run() {
    rm -rf "$prefix/drive_c/cost/game"
    cp -r "$game" "$prefix/drive_c/cost/game"
    sync
    local s e
    s=$(date +%s.%N)
    "$wine_run" "$prefix/drive_c/cost/$1/instalator.exe" --install 'C:\cost\game' >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/$1.times"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
run this  # the server and the prefix warm
rm -f "$work/this.times"
for r in $(seq "$runs"); do
    if [ $((r % 2)) -eq 0 ]; then run this; run other; else run other; run this; fi
done
this_median=$(median <"$work/this.times")
other_median=$(median <"$work/other.times")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs"
echo "this: --install $this_median s; other: --install $other_median s"
awk -v t="$this_median" -v o="$other_median" 'BEGIN { printf "this is %+.1f %% against the other\n", (t / o - 1) * 100 }'
