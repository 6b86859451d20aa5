#!/usr/bin/env bash
# What `instalator --install` costs end to end on the realistic workload (bench/PatchBench.cpp
# --install-folder, with the lists vorna-int make writes beside the scripts, so that the run
# chooses each file's script by its original), for this build's program and another one (the
# commit before a change), by turns: each round a fresh game folder made durable (`sync`), the
# installation, then a second --install over the backup (the update's path, which hashes the
# original the backup gives back). Prints the medians of each.
#
# With --other-without-originals the other program's int folder has no puvodni.sha256 (its
# kontrola.sha256 lists the four scripts only), as one made before the lists: it hashes no
# original, so that the same program shows what the hashing alone adds.
#
# usage: scripts/measure/install-cost.sh [--other-without-originals] PATCH_BENCH INSTALATOR
#            OTHER_INSTALATOR [runs]
#        (default 15 runs)
set -euo pipefail
other_lists=with
if [ "${1:-}" = "--other-without-originals" ]; then
    other_lists=without
    shift
fi
bench=$1; this=$2; other=$3; runs=${4:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --install-folder "$work/source" >/dev/null
(cd "$work/source/game" && sha256sum vorna.dat vornam.exe qorgen.dat) >"$work/source/int/puvodni.sha256"
(cd "$work/source/int" && sha256sum vorna.int vornam.int qorgen.int sound.int puvodni.sha256) >"$work/k"
mv "$work/k" "$work/source/int/kontrola.sha256"
for name in this other; do
    mkdir -p "$work/$name"; cp -r "$work/source/int" "$work/$name/int"
done
if [ "$other_lists" = without ]; then
    rm "$work/other/int/puvodni.sha256"
    (cd "$work/other/int" && sha256sum vorna.int vornam.int qorgen.int sound.int) >"$work/k"
    mv "$work/k" "$work/other/int/kontrola.sha256"
fi
cp "$this" "$work/this/instalator"; cp "$other" "$work/other/instalator"
run() {
    rm -rf "$work/game"; cp -r "$work/source/game" "$work/game"; sync
    local s e
    s=$(date +%s.%N)
    env -u DISPLAY "$work/$1/instalator" --install "$work/game" >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/$1.times"
    # a second run: the update's path (the backup's original hashed first)
    s=$(date +%s.%N)
    env -u DISPLAY "$work/$1/instalator" --install "$work/game" >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/$1.update"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for r in $(seq "$runs"); do
    if [ $((r % 2)) -eq 0 ]; then run this; run other; else run other; run this; fi
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs"
for n in this other; do
    echo "$n: --install $(median <"$work/$n.times") s, second --install (over the backup) $(median <"$work/$n.update") s"
done
