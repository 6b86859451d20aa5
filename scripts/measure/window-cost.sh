#!/usr/bin/env bash
# What a player waits for in a run through the real window, and what the disk allows beside it.
# Builds the program, the benchmark and the window's clock (Release, build-window/), makes the
# installer's game folder of the realistic workload (bench/PatchBench.cpp --install-folder) with
# two int folders, its records in order (as a translation made by walking the file lists them)
# and shuffled (as scripts merged by hand give them), then takes turns in each round, so that the
# machine's load meets them alike:
#   - the floor: `cp` of the four game files into a fresh folder, then `sync` of the four copies
#     (an `fsync` of each): copying the files made as durable as the installation makes its change;
#   - the engine: the four steps in a plain process (--install-steps), timed inside it;
#   - the installation without the window: the same steps with the backup and the uninstaller's
#     copy of the program, as Start runs them (--install), timed inside the process;
#   - the window, for each order of records: the real `instalator`, started without arguments in
#     Xvfb, then bench/WindowRunClock.cpp --from-start presses Start, waits for the translator's
#     note (the check of the translation and the originals' hashing come before it), presses its
#     OK at once, and watches, from outside the untraced program, the game folder (inotify) and
#     the main window's drawing (DAMAGE): the first game file opened, SOUND.LTX moved into place
#     (the last file the run writes), and the window's next drawing after that, the bar set full
#     once the run has returned (its end, the folder's flush included). From Start is Start's key
#     press to the note plus the note's OK to the run's end: the player's wait with the reading
#     of the note left out;
#   - `instalator --install` of a fresh folder and `instalator --status` of the folder the window
#     translated (records shuffled), each timed from the process's start to its exit;
#   - with --compare, the window, --install and --status for another build of the program.
# The files of every window run are compared with the engine's. Game files are fresh copies made
# durable (`sync`) before each run. Prints the medians, and the median of each round's own ratio
# (the window's run over the floor, over the installation without the window in the same round),
# which the machine's changing load moves least.
#
# usage: scripts/measure/window-cost.sh [--strace] [--mib N] [--compare OTHER_INSTALATOR] [runs]
#        (default 7 runs)
#   --strace   runs the window under `strace -f --seccomp-bpf -ttt -T` besides, and prints the
#              moments the trace gives too (the key press the program reads, the end of the
#              folder's flush). The tracer stops the program at every traced call and so slows
#              it: its figures show where time goes, not what the window costs.
#   --mib N    VORNA.DAT and VORNAM.EXE of N MiB (16 by default), their records in proportion.
#   --compare  also times OTHER_INSTALATOR (another build, e.g. of the commit before a change)
#              in every round, before or after this tree's program by turns.
#   VORNA_KEEP_EVENTS=DIR keeps each window run's events (and trace) in DIR, and adds a line a
#              round to DIR/rounds: the round, the floor's, the engine's, the installation's
#              and each window's seconds from Start (this tree's program first, shuffled then in
#              order).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${WINDOW_COST_PACKAGES[@]}"
trace=0
other=""
mib=16
while [ $# -gt 0 ]; do
    case "$1" in
        --strace) trace=1 && shift ;;
        --mib) mib=$2 && shift 2 ;;
        --compare) other=$(realpath "$2") && shift 2 ;;
        *) break ;;
    esac
done
runs=${1:-7}

cmake -S . -B build-window -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_BENCH=ON \
    -DVORNA_BUILD_WINDOW_CLOCK=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=ON >/dev/null
cmake --build build-window -j 2 --target instalator patch_bench window_run_clock >/dev/null
program=$(realpath build-window/bin/instalator 2>/dev/null || find "$PWD/build-window" -name instalator -type f -perm -u+x | head -n1)
bench=$PWD/build-window/bench/patch_bench
clock=$PWD/build-window/bench/window_run_clock

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

orders=(shuffled in-order)
for order in "${orders[@]}"; do
    "$bench" --install-folder "$work/$order" "$order" "$mib"
    # The lists vorna-int make writes beside the scripts: the originals the translation is for, so
    # that the run hashes each patched file before the backup, and the checksums of the int folder.
    (cd "$work/$order/game" && sha256sum vorna.dat vornam.exe qorgen.dat) >"$work/$order/int/puvodni.sha256"
    (cd "$work/$order/int" && sha256sum vorna.int vornam.int qorgen.int sound.int puvodni.sha256) \
        >"$work/$order/int/kontrola.sha256.new"
    mv "$work/$order/int/kontrola.sha256.new" "$work/$order/int/kontrola.sha256"
done
# Both orders change the same game files alike.
mv "$work/shuffled" "$work/source"
start_xvfb "$work"

# Each program to time lies in a folder of its own beside the int folder of each order.
programs=(this)
[ -z "$other" ] || programs+=(other)
for name in "${programs[@]}"; do
    for order in "${orders[@]}"; do
        mkdir -p "$work/$name-$order"
        if [ "$name" = this ]; then cp "$program" "$work/$name-$order/instalator"; else cp "$other" "$work/$name-$order/instalator"; fi
    done
    cp -r "$work/source/int" "$work/$name-shuffled/int"
    cp -r "$work/in-order/int" "$work/$name-in-order/int"
done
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

# Seconds from now to the end of the command given.
timed() {
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }'
}

# The floor: the four game files copied into a fresh folder and made durable.
copy_and_sync() {
    rm -rf "$work/floor" && mkdir -p "$work/floor"
    cp --reflink=never "$work/source/game"/* "$work/floor/"
    sync "$work/floor"/*
}

# One run of the program in folder $1 through its window, round $2; its moments go to the files
# $work/$1.*, its ratios to the round's installation without the window ($3) and to the floor
# ($4) too.
window_run() {
    local name=$1 run=$2 install=$3 floor=$4
    local out="$work/$name"
    fresh_game "$game"
    local tracer=()
    if [ "$trace" -eq 1 ]; then
        tracer=(strace -f --seccomp-bpf -ttt -T -e 'trace=openat,close,fsync,rename,renameat,renameat2,recvmsg'
            -o "$work/trace")
    fi
    HOME="$work/home" QT_QPA_PLATFORM=xcb "${tracer[@]}" "$work/$name/instalator" >"$work/program.log" 2>&1 &
    local app=$!
    local main
    main=$(wait_window '^Instalace')
    timeout 5 xdotool windowfocus --sync "$main"
    # Start, the note, its OK, and the run's moments seen from outside.
    "$clock" "$main" "$game" --from-start --events >"$work/moments" 2>"$work/events" ||
        { cat "$work/events" >&2; echo "window run $run ($name): no clock" >&2; exit 1; }
    local sent synced opened renamed shown to_note note_stood
    read -r sent synced opened renamed shown to_note note_stood <"$work/moments"
    echo "$to_note" >>"$out.to-note"
    echo "$note_stood" >>"$out.note-stood"
    awk -v a="$to_note" -v b="$shown" 'BEGIN { printf "%.6f\n", a + b }' >>"$out.from-start"
    awk -v a="$to_note" -v b="$shown" -v f="$floor" 'BEGIN { printf "%.4f\n", (a + b) / f }' >>"$out.floor-ratio"
    echo "$synced" >>"$out.synced"
    echo "$opened" >>"$out.to-first"
    echo "$renamed" >>"$out.to-renamed"
    echo "$shown" >>"$out.to-end"
    awk -v a="$opened" -v b="$shown" 'BEGIN { printf "%.6f\n", b - a }' >>"$out.steps"
    awk -v w="$shown" -v i="$install" 'BEGIN { printf "%.4f\n", w / i }' >>"$out.ratio"
    # Zavrit has the focus once the run is done, as a user finds it.
    timeout 5 xdotool windowfocus --sync "$main" && timeout 5 xdotool key space
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    # strace passes a signal on to the program it runs only when that one is its child's.
    local program_pid
    program_pid=$(pgrep -P "$app" || true)
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        cmp -s "$game/$f" "$work/engine-game/$f" ||
            { echo "window run $run ($name): $f differs from the engine's" >&2; exit 1; }
    done
    if [ -n "${VORNA_KEEP_EVENTS:-}" ]; then
        mkdir -p "$VORNA_KEEP_EVENTS" && cp "$work/events" "$VORNA_KEEP_EVENTS/$name-$run.events"
        if [ "$trace" -eq 1 ]; then cp "$work/trace" "$VORNA_KEEP_EVENTS/$name-$run.trace"; fi
    fi
    [ "$trace" -eq 1 ] || return 0
    # The traced run's moments: the Return key press the program reads last before its first game
    # file is opened (event 2, key code 36 under Xvfb), and the end of the flush of the folder
    # that follows SOUND.LTX's rename (written as SOUND.LTX.tmp and renamed over it).
    awk -v sent="$sent" -v out="$out" '
        $3 ~ /^openat\(/ && $0 ~ /drive_c\/vorna\// && $2 >= sent && $0 !~ /O_DIRECTORY/ &&
            $0 ~ /\/(vorna\.dat|vornam\.exe|qorgen\.dat|sound\.ltx)"/ && first == "" { first = $2 }
        $3 ~ /^recvmsg\(/ && index($0, "iov_base=\"\\2$") && first == "" { pressed = $2 }
        $3 ~ /^rename/ && $0 ~ /sound\.ltx\.tmp"/ { renamed = 1 }
        $3 ~ /^fsync\(/ && renamed && done == "" {
            match($0, /<[0-9.]+>$/); done = $2 + substr($0, RSTART + 1, RLENGTH - 2)
        }
        END {
            printf "%.6f\n", done - pressed >> (out ".trace-from-key")
            printf "%.6f\n", done - sent >> (out ".trace-from-sent")
        }' "$work/trace"
}

: >"$work/engine" && : >"$work/install" && : >"$work/floor.times"
for run in $(seq "$runs"); do
    floor=$(timed copy_and_sync)
    echo "$floor" >>"$work/floor.times"
    fresh_game "$work/engine-game"
    "$bench" --install-steps "$work/engine-game" "$work/this-shuffled/int" >>"$work/engine"
    # The same run with what the window's Start adds around the steps: the backup and the
    # uninstaller's copy of the program.
    fresh_game "$work/install-game"
    install=$("$bench" --install "$work/install-game" "$work/this-shuffled/int" "$work/this-shuffled/instalator")
    echo "$install" >>"$work/install"
    # With two programs, each goes first in every other round.
    order=("${programs[@]}")
    if [ ${#programs[@]} -eq 2 ] && [ $((run % 2)) -eq 0 ]; then
        order=(other this)
    fi
    for name in "${order[@]}"; do
        window_run "$name-in-order" "$run" "$install" "$floor"
        window_run "$name-shuffled" "$run" "$install" "$floor"
        # --status of the folder the window translated, and --install of a fresh one.
        timed env -u DISPLAY "$work/$name-shuffled/instalator" --status "$game" >>"$work/$name.status"
        fresh_game "$work/cli-game"
        timed env -u DISPLAY "$work/$name-shuffled/instalator" --install "$work/cli-game" >>"$work/$name.cli-install"
        awk -v s="$(tail -n1 "$work/$name.status")" -v i="$(tail -n1 "$work/$name.cli-install")" \
            'BEGIN { printf "%.4f\n", s / i }' >>"$work/$name.status-ratio"
    done
    if [ -n "${VORNA_KEEP_EVENTS:-}" ]; then
        # One line a round: the floor, the engine, the installation without the window, each
        # window from Start.
        ends=""
        for name in "${programs[@]}"; do
            for o in shuffled in-order; do ends="$ends $(tail -n1 "$work/$name-$o.from-start")"; done
        done
        echo "$run $floor $(tail -n1 "$work/engine") $install$ends" >>"$VORNA_KEEP_EVENTS/rounds"
    fi
done

floor=$(median <"$work/floor.times")
engine=$(median <"$work/engine")
install=$(median <"$work/install")
echo "runs: $runs; VORNA.DAT and VORNAM.EXE of $mib MiB; load average: $(cut -d' ' -f1-3 /proc/loadavg)$([ "$trace" -eq 1 ] && echo '; the window under strace')"
echo "floor, cp of the four game files and sync of the copies (s):       $floor"
echo "engine, the four steps in a plain process (s):                     $engine"
echo "installation without the window (steps, backup, uninstaller) (s):  $install"
for name in "${programs[@]}"; do
    label="this tree's program"
    [ "$name" = "other" ] && label="$other"
    echo "$label:"
    for o in shuffled in-order; do
        out="$work/$name-$o"
        end=$(median <"$out.to-end")
        echo "  window, records $o:"
        echo "    from Start, the note's reading left out (s):                   $(median <"$out.from-start")"
        echo "      Start's key press to the note (s):                           $(median <"$out.to-note")"
        echo "      the note's OK sent to the run's end (s):                     $end"
        echo "      (the note stood before its OK was sent (s):                  $(median <"$out.note-stood"))"
        echo "      the OK sent to the X server's reply (s):                     $(median <"$out.synced")"
        echo "      the OK sent to the first game file opened (s):               $(median <"$out.to-first")"
        echo "      the OK sent to SOUND.LTX moved into place (s):               $(median <"$out.to-renamed")"
        echo "      the first game file opened to the run's end (s):             $(median <"$out.steps")"
        awk -v w="$(median <"$out.from-start")" -v f="$floor" -v r="$(median <"$out.floor-ratio")" 'BEGIN {
            printf "    from Start over the floor: %.2fx (medians), %.2fx (median of the rounds'"'"' own ratios)\n", w / f, r }'
        awk -v w="$end" -v e="$engine" -v i="$install" -v r="$(median <"$out.ratio")" 'BEGIN {
            printf "    the OK to the end over the installation without the window: %.2fx (medians), %.2fx (median of the rounds'"'"' own ratios)\n", w / i, r
            printf "    the OK to the end over the four steps alone: %.2fx (medians)\n", w / e }'
        if [ "$trace" -eq 1 ]; then
            echo "    traced, the Return key read to the folder flushed after SOUND.LTX (s): $(median <"$out.trace-from-key")"
            echo "    traced, the key press sent to the folder flushed after SOUND.LTX (s):  $(median <"$out.trace-from-sent")"
        fi
    done
    echo "  --install of a fresh folder, start to exit (s):                  $(median <"$work/$name.cli-install")"
    echo "  --status of the translated folder, start to exit (s):            $(median <"$work/$name.status")"
    echo "  --status over --install: $(median <"$work/$name.status-ratio")x (median of the rounds' own ratios)"
done
