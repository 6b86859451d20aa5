#!/usr/bin/env bash
# What a run through the real window costs beyond the engine. Builds the program, the benchmark
# and the window's clock (Release, build-window/), makes the installer's game folder of the
# realistic workload with its records shuffled (bench/PatchBench.cpp --install-folder), then takes
# turns, so that the machine's load meets all three alike:
#   - the engine: the four steps in a plain process (--install-steps), timed inside it;
#   - the installation without the window: the same steps with the backup and the uninstaller's
#     copy of the program, as Start runs them (--install), timed inside the process;
#   - the window: the real `instalator`, started without arguments in Xvfb, Start pressed by
#     xdotool, then the note's OK pressed by bench/WindowRunClock.cpp, which takes the clock just
#     before it sends Return through XTest and watches, from outside the untraced program, the
#     game folder (inotify) and the main window's drawing (DAMAGE): the first game file opened,
#     SOUND.LTX moved into place (the last file the run writes), and the window's next drawing
#     after that, the bar set full once the run has returned (its end, the folder's flush
#     included).
# The files of every window run are compared with the engine's. Game files are fresh copies made
# durable (`sync`) before each run. Prints the medians.
#
# usage: scripts/window-cost.sh [--strace] [runs]   (default 7 runs)
#   --strace  runs the window under `strace -f --seccomp-bpf -ttt -T` besides, and prints the
#             moments the trace gives too (the key press the program reads, the end of the
#             folder's flush). The tracer stops the program at every traced call and so slows it:
#             its figures show where time goes, not what the window costs.
#   VORNA_KEEP_EVENTS=DIR keeps each window run's events (and trace) in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${WINDOW_COST_PACKAGES[@]}"
trace=0
if [ "${1:-}" = "--strace" ]; then
    trace=1
    shift
fi
runs=${1:-7}

cmake -S . -B build-window -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_BENCH=ON \
    -DVORNA_BUILD_WINDOW_CLOCK=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=ON >/dev/null
cmake --build build-window -j 2 --target instalator patch_bench window_run_clock >/dev/null
program=$(realpath build-window/bin/instalator 2>/dev/null || find "$PWD/build-window" -name instalator -type f -perm -u+x | head -n1)
bench=$PWD/build-window/bench/patch_bench
clock=$PWD/build-window/bench/window_run_clock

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

: >"$work/engine" && : >"$work/install" && : >"$work/to-renamed" && : >"$work/to-end"
: >"$work/to-first" && : >"$work/steps" && : >"$work/synced"
: >"$work/trace-from-key" && : >"$work/trace-from-sent"
for run in $(seq "$runs"); do
    fresh_game "$work/engine-game"
    "$bench" --install-steps "$work/engine-game" "$work/program/int" >>"$work/engine"
    # The same run with what the window's Start adds around the steps: the backup and the
    # uninstaller's copy of the program.
    fresh_game "$work/install-game"
    "$bench" --install "$work/install-game" "$work/program/int" "$work/program/instalator" >>"$work/install"

    fresh_game "$game"
    tracer=()
    if [ "$trace" -eq 1 ]; then
        tracer=(strace -f --seccomp-bpf -ttt -T -e trace=openat,close,fsync,rename,renameat,renameat2,recvmsg
            -o "$work/trace")
    fi
    HOME="$work/home" QT_QPA_PLATFORM=xcb "${tracer[@]}" "$work/program/instalator" >"$work/program.log" 2>&1 &
    app=$!
    main=$(wait_window '^Instalace')
    timeout 5 xdotool windowfocus --sync "$main" && timeout 5 xdotool key space
    note=$(wait_window '^Instalator cestiny')
    timeout 5 xdotool windowfocus --sync "$note"
    # The OK, and the run's moments seen from outside.
    "$clock" "$main" "$game" --events >"$work/moments" 2>"$work/events" ||
        { cat "$work/events" >&2; echo "window run $run: no clock" >&2; exit 1; }
    read -r sent synced opened renamed shown <"$work/moments"
    echo "$synced" >>"$work/synced"
    echo "$opened" >>"$work/to-first"
    echo "$renamed" >>"$work/to-renamed"
    echo "$shown" >>"$work/to-end"
    awk -v a="$opened" -v b="$shown" 'BEGIN { printf "%.6f\n", b - a }' >>"$work/steps"
    # Zavrit has the focus once the run is done, as a user finds it.
    timeout 5 xdotool windowfocus --sync "$main" && timeout 5 xdotool key space
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    # strace passes a signal on to the program it runs only when that one is its child's.
    program_pid=$(pgrep -P "$app" || true)
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        cmp -s "$game/$f" "$work/engine-game/$f" || { echo "window run $run: $f differs from the engine's" >&2; exit 1; }
    done
    if [ -n "${VORNA_KEEP_EVENTS:-}" ]; then
        mkdir -p "$VORNA_KEEP_EVENTS" && cp "$work/events" "$VORNA_KEEP_EVENTS/window-$run.events"
        if [ "$trace" -eq 1 ]; then cp "$work/trace" "$VORNA_KEEP_EVENTS/window-$run.trace"; fi
    fi
    [ "$trace" -eq 1 ] || continue
    # The traced run's moments: the Return key press the program reads last before its first game
    # file is opened (event 2, key code 36 under Xvfb), and the end of the flush of the folder
    # that follows SOUND.LTX's rename (written as SOUND.LTX.tmp and renamed over it).
    awk -v sent="$sent" -v out="$work" '
        $3 ~ /^openat\(/ && $0 ~ /drive_c\/vorna\// && $2 >= sent && $0 !~ /O_DIRECTORY/ &&
            $0 ~ /\/(vorna\.dat|vornam\.exe|qorgen\.dat|sound\.ltx)"/ && first == "" { first = $2 }
        $3 ~ /^recvmsg\(/ && index($0, "iov_base=\"\\2$") && first == "" { pressed = $2 }
        $3 ~ /^rename/ && $0 ~ /sound\.ltx\.tmp"/ { renamed = 1 }
        $3 ~ /^fsync\(/ && renamed && done == "" {
            match($0, /<[0-9.]+>$/); done = $2 + substr($0, RSTART + 1, RLENGTH - 2)
        }
        END {
            printf "%.6f\n", done - pressed >> (out "/trace-from-key")
            printf "%.6f\n", done - sent >> (out "/trace-from-sent")
        }' "$work/trace"
done

engine=$(median <"$work/engine")
install=$(median <"$work/install")
end=$(median <"$work/to-end")
renamed=$(median <"$work/to-renamed")
steps=$(median <"$work/steps")
echo "runs: $runs; load average: $(cut -d' ' -f1-3 /proc/loadavg)$([ "$trace" -eq 1 ] && echo '; the window under strace')"
echo "engine, the four steps in a plain process (s):                     $engine"
echo "installation without the window (steps, backup, uninstaller) (s):  $install"
echo "window, the OK's key press sent to the run's end (s):              $end"
echo "  the key press sent to the X server's reply (s):                  $(median <"$work/synced")"
echo "  the key press sent to the first game file opened (s):            $(median <"$work/to-first")"
echo "  the key press sent to SOUND.LTX moved into place (s):            $renamed"
echo "window, the first game file opened to the run's end (s):           $steps"
awk -v w="$end" -v r="$renamed" -v s="$steps" -v e="$engine" -v i="$install" 'BEGIN {
    printf "window / installation without the window: %.2fx (key sent to end), %.2fx (key sent to SOUND.LTX in place), %.2fx (first file opened to end)\n", w / i, r / i, s / i
    printf "window / the four steps alone: %.2fx, %.2fx, %.2fx\n", w / e, r / e, s / e }'
if [ "$trace" -eq 1 ]; then
    echo "traced window, the Return key read to the folder flushed after SOUND.LTX (s): $(median <"$work/trace-from-key")"
    echo "traced window, the key press sent to the folder flushed after SOUND.LTX (s):  $(median <"$work/trace-from-sent")"
fi
