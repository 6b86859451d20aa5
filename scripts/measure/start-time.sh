#!/usr/bin/env bash
# How long the Linux program takes from its start to its window: the time from the exec to the
# main window being visible in Xvfb (xdotool, polled), the median of RUNS starts. For the one
# file (scripts/release/bundle.sh) both the first start (an empty cache folder: the carried folder
# is unpacked) and later ones; for any other program, its starts.
#
#   scripts/measure/start-time.sh [--runs N] PROGRAM...      (default 9 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
ensure_packages xvfb xdotool
runs=9
if [ "${1:-}" = --runs ]; then
    runs=$2
    shift 2
fi
[ $# -gt 0 ] || {
    echo "usage: scripts/measure/start-time.sh [--runs N] PROGRAM..." >&2
    exit 2
}

work=$(mktemp -d)
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"
mkdir -p "$work/home"

# Seconds from the start of PROGRAM (cache folder CACHE) to its visible main window.
start_to_window() {
    local program=$1 cache=$2 start now
    start=$(date +%s.%N)
    HOME=$work/home XDG_CACHE_HOME=$cache "$program" >/dev/null 2>&1 &
    app_pid=$!
    for _ in $(seq 2000); do
        if xdotool search --onlyvisible --name '^Instalace' >/dev/null 2>&1; then
            now=$(date +%s.%N)
            break
        fi
    done
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    [ -n "${now:-}" ] || {
        echo "start-time.sh: no window of $program" >&2
        exit 1
    }
    awk -v a="$now" -v b="$start" 'BEGIN { printf "%.4f\n", a - b }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for program in "$@"; do
    program=$(realpath "$program")
    if readelf -S "$program" 2>/dev/null | grep -q '\.vorna\.bundle'; then
        for _ in $(seq "$runs"); do
            rm -rf "$work/cache"
            start_to_window "$program" "$work/cache"
        done | median >"$work/first"
        for _ in $(seq "$runs"); do
            start_to_window "$program" "$work/cache"
        done | median >"$work/later"
        echo "$program: first start $(cat "$work/first") s, later starts $(cat "$work/later") s (medians of $runs)"
    else
        for _ in $(seq "$runs"); do
            start_to_window "$program" "$work/cache"
        done | median >"$work/later"
        echo "$program: $(cat "$work/later") s (median of $runs)"
    fi
done
