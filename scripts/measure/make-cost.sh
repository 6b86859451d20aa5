#!/usr/bin/env bash
# What `vorna-int make` costs a translator: its time and its peak memory (`/usr/bin/time -f %M`,
# the resident set: mapped pages of the inputs count there) on the realistic workload's game
# files (bench/PatchBench.cpp --install-folder, records in order, VORNA.DAT and VORNAM.EXE of MIB
# MiB) against their translation (the workload's four steps applied to a copy), for this build's
# vorna-int and, with OTHER, another one (the commit before a change), by turns: each round the
# int folder made afresh, the input files clean on disk. The int folders both make are compared
# byte for byte. Prints the medians of the seconds, the largest peak of each program and that peak
# over the largest input file.
#
# usage: scripts/measure/make-cost.sh PATCH_BENCH VORNA_INT [OTHER_VORNA_INT] [--mib MIB] [runs]
#        (default 16 MiB, 5 runs)
set -euo pipefail
bench=$1; this=$(realpath "$2"); shift 2
other=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ] && [ -x "$1" ]; then other=$(realpath "$1"); shift; fi
mib=16
if [ "${1:-}" = "--mib" ]; then mib=$2; shift 2; fi
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --install-folder "$work/workload" in-order "$mib" >/dev/null
mv "$work/workload/game" "$work/original"
cp -r "$work/original" "$work/translated"
"$bench" --install-steps "$work/translated" "$work/workload/int" >/dev/null
rm -rf "$work/workload"
largest=$(stat -c %s "$work"/original/* "$work"/translated/* | sort -n | tail -n1)
sync
programs=(this)
[ -z "$other" ] || programs+=(other)
make_once() {
    local name=$1 program=$this
    [ "$name" = this ] || program=$other
    rm -rf "$work/int-$name"
    sync
    (cd "$work" && /usr/bin/time -f "%e %M" -o "$work/time" "$program" make original translated "int-$name" >/dev/null)
    read -r seconds kib <"$work/time"
    echo "$seconds" >>"$work/$name.seconds"
    echo "$kib" >>"$work/$name.kib"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for r in $(seq "$runs"); do
    order=("${programs[@]}")
    if [ $((r % 2)) -eq 1 ]; then mapfile -t order < <(printf '%s\n' "${programs[@]}" | tac); fi
    for name in "${order[@]}"; do make_once "$name"; done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs; VORNA.DAT and VORNAM.EXE of $mib MiB; the largest input file $largest bytes"
for name in "${programs[@]}"; do
    peak=$(sort -n "$work/$name.kib" | tail -n1)
    awk -v n="$name" -v s="$(median <"$work/$name.seconds")" -v p="$peak" -v l="$largest" 'BEGIN {
        printf "%s: %.2f s (median), peak %d KiB (%.2fx the largest input file)\n", n, s, p, p * 1024 / l }'
done
if [ -n "$other" ]; then
    if diff -r "$work/int-this" "$work/int-other" >/dev/null; then echo "both made the same int folder"; else echo "the int folders differ" >&2; exit 1; fi
fi
