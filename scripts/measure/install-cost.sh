#!/usr/bin/env bash
# What `instalator --install` costs end to end on the realistic workload (bench/PatchBench.cpp
# --install-folder, with the lists vorna-int make writes beside the scripts, so that the run
# chooses each file's script by its original), for this build's program and another one (the
# commit before a change), by turns: each round a fresh game folder made durable (`sync`), the
# installation, then a second --install over the backup (the update's path, which hashes the
# original the backup gives back), and between the two `instalator --status` of the folder the
# first one translated. Prints the medians of each, and of each round's --status over its
# --install.
#
# With --other-without-originals the other program's int folder has no puvodni.sha256 (its
# kontrola.sha256 lists the four scripts only), as one made before the lists: it hashes no
# original, so that the same program shows what the hashing alone adds.
#
# With --mib N, VORNA.DAT and VORNAM.EXE of N MiB (16 by default), their records in proportion.
#
# usage: scripts/measure/install-cost.sh [--other-without-originals] [--mib N] PATCH_BENCH INSTALATOR OTHER_INSTALATOR [runs]
#        (default 15 runs)
set -euo pipefail
other_lists=with
mib=16
while [ $# -gt 0 ]; do
    case "$1" in
        --other-without-originals) other_lists=without && shift ;;
        --mib) mib=$2 && shift 2 ;;
        *) break ;;
    esac
done
bench=$1; this=$2; other=$3; runs=${4:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --install-folder "$work/source" shuffled "$mib" >/dev/null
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
    # the state of the folder it translated
    s=$(date +%s.%N)
    env -u DISPLAY "$work/$1/instalator" --status "$work/game" >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/$1.status"
    paste "$work/$1.status" "$work/$1.times" | tail -n1 | awk '{ printf "%.4f\n", $1 / $2 }' >>"$work/$1.status-ratio"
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
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs; VORNA.DAT and VORNAM.EXE of $mib MiB"
for n in this other; do
    echo "$n: --install $(median <"$work/$n.times") s, second --install (over the backup) $(median <"$work/$n.update") s, --status $(median <"$work/$n.status") s ($(median <"$work/$n.status-ratio")x its round's --install)"
done
