#!/usr/bin/env bash
# What `instalator.exe --install` costs under Wine on the realistic workload
# (bench/PatchBench.cpp --install-folder, records shuffled, with the lists vorna-int make writes
# beside the scripts), for this build's Windows program and another one (the commit before a
# change), by turns: each round a fresh game folder made durable (`sync`), then the run through
# scripts/wine-run.sh, from its start to its end, Wine's start included (one run of each first,
# not counted, starts the prefix). The two programs' game files are compared. Prints the medians.
#
# usage: scripts/measure/wine-install-cost.sh PATCH_BENCH INSTALATOR_EXE OTHER_INSTALATOR_EXE [runs]
#        (default 11 runs)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bench=$1; this=$2; other=$3; runs=${4:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --install-folder "$work/source" >/dev/null
(cd "$work/source/game" && sha256sum vorna.dat vornam.exe qorgen.dat) >"$work/source/int/puvodni.sha256"
(cd "$work/source/int" && sha256sum vorna.int vornam.int qorgen.int sound.int puvodni.sha256) >"$work/k"
mv "$work/k" "$work/source/int/kontrola.sha256"
for name in this other; do
    mkdir -p "$work/$name"
    cp -r "$work/source/int" "$work/$name/int"
done
cp "$this" "$work/this/instalator.exe"
cp "$other" "$work/other/instalator.exe"
export VORNA_WINE_PREFIX_ROOT="$work/prefixes" WINEDEBUG=-all
run() {
    rm -rf "$work/game-$1"
    cp -r "$work/source/game" "$work/game-$1"
    sync
    local s e
    s=$(date +%s.%N)
    "$here/scripts/wine-run.sh" "$work/$1/instalator.exe" --install "Z:$work/game-$1" >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
run this >/dev/null
run other >/dev/null
for r in $(seq "$runs"); do
    if [ $((r % 2)) -eq 0 ]; then
        run this >>"$work/this.times"; run other >>"$work/other.times"
    else
        run other >>"$work/other.times"; run this >>"$work/this.times"
    fi
done
for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
    cmp -s "$work/game-this/$f" "$work/game-other/$f" || { echo "$f differs between the two programs" >&2; exit 1; }
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs"
for n in this other; do
    echo "$n: --install under Wine, start to end $(median <"$work/$n.times") s"
done
awk -v a="$(median <"$work/this.times")" -v b="$(median <"$work/other.times")" 'BEGIN { printf "this over other: %.3fx (medians)\n", a / b }'
