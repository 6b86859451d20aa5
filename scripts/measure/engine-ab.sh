#!/usr/bin/env bash
# Times this tree's engine against an earlier commit's on one of the benchmark's workloads (the
# realistic one unless named) with its records in order, in turns (old, new, new, old, ...), so
# that a change in the machine's load meets both alike. Each run is one process per script
# (`patch_bench --apply-once`) on a fresh copy of the original made durable first; the time is the
# two processes' wall time, so each includes the same start-up. Prints the medians.
#
# usage: scripts/measure/engine-ab.sh COMMIT [rounds [realistic|large]]   (default 15 rounds; run
#        ./scripts/measure/bench.sh first for the workloads in build-bench/work)
set -euo pipefail
cd "$(dirname "$0")/../.."
commit=$1
rounds=${2:-15}
workload=${3:-realistic}
work=$PWD/build-bench/work/$workload
if [ ! -f "$work/vorna.int" ]; then
    echo "no workload in $work: run ./scripts/measure/bench.sh first" >&2
    exit 1
fi

build_bench() {
    local source=$1 build=$2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_BENCH=ON \
        -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=OFF >/dev/null
    cmake --build "$build" -j 2 --target patch_bench >/dev/null
}
old_source=$PWD/build-ab/source
rm -rf "$old_source"
mkdir -p "$old_source"
git archive "$commit" | tar -x -C "$old_source"
build_bench "$old_source" build-ab/old
build_bench . build-bench

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
one_run() {
    local bench=$1
    cp "$work/original.dat" "$scratch/game.dat"
    sync "$scratch/game.dat"
    local start=$EPOCHREALTIME
    "$bench" --apply-once block "$scratch/game.dat" "$work/vorna.int" >/dev/null
    "$bench" --apply-once guarded "$scratch/game.dat" "$work/vornam.int" >/dev/null
    local end=$EPOCHREALTIME
    cmp -s "$scratch/game.dat" "$work/expected.dat" || { echo "$bench: result differs" >&2; exit 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
: >"$scratch/old" && : >"$scratch/new"
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        one_run build-ab/old/bench/patch_bench >>"$scratch/old"
        one_run build-bench/bench/patch_bench >>"$scratch/new"
    else
        one_run build-bench/bench/patch_bench >>"$scratch/new"
        one_run build-ab/old/bench/patch_bench >>"$scratch/old"
    fi
done
echo "workload: $workload; rounds: $rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "commit $commit, records in order (s): $(median <"$scratch/old")"
echo "this tree, records in order (s):     $(median <"$scratch/new")"
