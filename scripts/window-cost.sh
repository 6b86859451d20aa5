#!/usr/bin/env bash
# What a run through the real window costs beyond the engine. Builds the program and the
# benchmark (Release, build-window/), makes the installer's game folder of the realistic workload
# with its records shuffled (bench/PatchBench.cpp --install-folder), then takes turns:
#   - the engine: the four steps in a plain process (--install-steps), timed inside it;
#   - the installation without the window: the same steps with the backup and the uninstaller's
#     copy of the program, as Start runs them (--install), timed inside the process;
#   - the window: the real `instalator` in Xvfb under `strace -f --seccomp-bpf -ttt`, Start and
#     the note's OK pressed by xdotool; timed to SOUND.LTX in place (renamed over and its folder
#     flushed), the last file the run writes, from three points: xdotool's start for the OK (an upper bound), its return (the key
#     press has reached the X server), and the first game file opened after it (which leaves the
#     key press out).
# Game files are fresh copies made durable (`sync`) before each run. Prints the medians.
#
# usage: scripts/window-cost.sh [runs]   (default 7; VORNA_KEEP_TRACES=DIR keeps each run's trace)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${WINDOW_COST_PACKAGES[@]}"
runs=${1:-7}

cmake -S . -B build-window -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_BENCH=ON \
    -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=ON >/dev/null
cmake --build build-window -j 2 --target instalator patch_bench >/dev/null
program=$(realpath build-window/bin/instalator 2>/dev/null || find "$PWD/build-window" -name instalator -type f -perm -u+x | head -n1)
bench=$PWD/build-window/bench/patch_bench

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$bench" --install-folder "$work/source"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/program"
cp "$program" "$work/program/instalator"
cp -r "$work/source/int" "$work/program/int"
game="$work/home/.wine/drive_c/vorna"

fresh_game() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$work/source/game"/* "$1/"
    sync
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

wait_window() {
    local id
    id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] || { echo "no window '$1'" >&2; exit 1; }
    echo "$id"
}

: >"$work/engine" && : >"$work/install" && : >"$work/window" && : >"$work/from-sent"
: >"$work/to-first" && : >"$work/steps" && : >"$work/from-key"
for run in $(seq "$runs"); do
    fresh_game "$work/engine-game"
    "$bench" --install-steps "$work/engine-game" "$work/program/int" >>"$work/engine"
    # The same run with what the window's Start adds around the steps: the backup and the
    # uninstaller's copy of the program.
    fresh_game "$work/install-game"
    "$bench" --install "$work/install-game" "$work/program/int" "$work/program/instalator" >>"$work/install"

    fresh_game "$game"
    HOME="$work/home" QT_QPA_PLATFORM=xcb strace -f --seccomp-bpf -ttt -T -e trace=openat,close,fsync,rename,renameat,renameat2,recvmsg \
        -o "$work/trace" "$work/program/instalator" >"$work/program.log" 2>&1 &
    app=$!
    main=$(wait_window '^Instalace')
    timeout 5 xdotool windowfocus --sync "$main" && timeout 5 xdotool key space
    note=$(wait_window '^Instalator cestiny')
    timeout 5 xdotool windowfocus --sync "$note"
    # The OK lies between xdotool's start (sent: an upper bound, its own start-up included) and
    # its return (ok: the key press has reached the X server; the program may be at work already).
    sent=$(date +%s.%N)
    timeout 5 xdotool key Return
    ok=$(date +%s.%N)
    for _ in $(seq 200); do
        grep -q 'sound.ltx.*O_WRONLY' "$work/trace" 2>/dev/null && cmp -s "$game/sound.ltx" "$work/program/int/sound.int" && break
        sleep 0.05
    done
    # Zavrit has the focus once the run is done, as a user finds it.
    timeout 5 xdotool windowfocus --sync "$main" && timeout 5 xdotool key space
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    # strace passes a signal on to the program it runs only when that one is its child's.
    program_pid=$(pgrep -P "$app" || true)
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    wait "$app" 2>/dev/null || true
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        cmp -s "$game/$f" "$work/engine-game/$f" || { echo "window run: $f differs from the engine's" >&2; exit 1; }
    done
    if [ -n "${VORNA_KEEP_TRACES:-}" ]; then
        mkdir -p "$VORNA_KEEP_TRACES" && cp "$work/trace" "$VORNA_KEEP_TRACES/window-$run.trace"
    fi
    # The run's moments from the trace: the key press read, the first game file opened, the end.
    awk -v ok="$ok" -v sent="$sent" -v out="$work" '
        function name(line) { for (f in files) if (index(line, "/" f "\"")) return f; return "" }
        BEGIN { files["vorna.dat"]; files["vornam.exe"]; files["qorgen.dat"]; files["sound.ltx"] }
        # Openings before the key press (the folder check) are no part of the run.
        $3 ~ /^openat\(/ && $0 ~ /drive_c\/vorna\// && $2 >= sent {
            f = name($0); if (f == "" || $0 ~ /O_DIRECTORY/) next
            split($0, r, "= "); fd = r[2] + 0
            if (!(f in opened)) { opened[f] = $2; if (first == "") first = $2 }
            open_fd[$1 " " fd] = f
        }
        $3 ~ /^close\(/ {
            match($3, /[0-9]+/); key = $1 " " substr($3, RSTART, RLENGTH)
            if (key in open_fd) { f = open_fd[key]; closed[f] = $2; delete open_fd[key] }
        }
        # The OK: the Return key press (event 2, key code 36 under Xvfb) the program reads from the
        # X server last before the run opens its first game file.
        $3 ~ /^recvmsg\(/ && index($0, "iov_base=\"\\2$") && first == "" { pressed = $2 }
        # SOUND.LTX is written as SOUND.LTX.tmp and renamed over it; the run ends when the flush
        # of the folder that follows has returned.
        $3 ~ /^rename/ && $0 ~ /sound\.ltx\.tmp"/ { renamed = 1 }
        $3 ~ /^fsync\(/ && renamed && done == "" {
            match($0, /<[0-9.]+>$/); done = $2 + substr($0, RSTART + 1, RLENGTH - 2)
        }
        END {
            printf "%.4f\n", done - ok >> (out "/window")
            printf "%.4f\n", done - sent >> (out "/from-sent")
            printf "%.4f\n", first - ok >> (out "/to-first")
            printf "%.4f\n", done - first >> (out "/steps")
            printf "%.4f\n", done - pressed >> (out "/from-key")
        }' "$work/trace"
done

engine=$(median <"$work/engine")
install=$(median <"$work/install")
sent_total=$(median <"$work/from-sent")
window=$(median <"$work/window")
steps=$(median <"$work/steps")
key=$(median <"$work/from-key")
echo "runs: $runs; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "engine, the four steps in a plain process (s):             $engine"
echo "installation without the window (steps, backup, uninstaller) (s): $install"
echo "window, xdotool started for the OK to SOUND.LTX in place (s): $sent_total"
echo "window, the OK to SOUND.LTX in place (s):                     $window"
echo "  the OK to the first game file opened (s):                $(median <"$work/to-first")"
echo "window, the first game file opened to SOUND.LTX in place (s): $steps"
echo "window, the program reading the Return key to SOUND.LTX in place (s): $key"
awk -v u="$sent_total" -v w="$window" -v s="$steps" -v k="$key" -v e="$engine" -v i="$install" 'BEGIN {
    printf "window / the engine (four steps): %.2fx from the Return key read, %.2fx from xdotool started, %.2fx from xdotool done, %.2fx from the first file opened\n", k / e, u / e, w / e, s / e
    printf "window / installation without the window: %.2fx, %.2fx, %.2fx, %.2fx\n", k / i, u / i, w / i, s / i }'
