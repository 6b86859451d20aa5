#!/usr/bin/env bash
# A timeline of one `instalator --install` on the realistic workload (bench/PatchBench.cpp
# --install-folder, with the lists vorna-int make writes beside the scripts), from the system
# calls the run makes: `strace -f -ff --seccomp-bpf -ttt -T`, one trace a thread, of the file
# calls only (the tracer stops the program at those alone, so the run keeps most of its pace).
# Prints one line for each file a thread opened, from its opening to its closing: the thread,
# the milliseconds after the program's start, what the thread read, wrote and flushed of it (and
# how long the flushes took), then the renames and the lock, in the order they happened.
#
# usage: scripts/measure/run-timeline.sh PATCH_BENCH INSTALATOR [in-order|shuffled [MIB]]
#        VORNA_KEEP_TRACE=DIR keeps the threads' traces in DIR.
set -euo pipefail
bench=$1; program=$2; order=${3:-shuffled}; mib=${4:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --install-folder "$work/source" "$order" "$mib" >/dev/null
(cd "$work/source/game" && sha256sum vorna.dat vornam.exe qorgen.dat) >"$work/source/int/puvodni.sha256"
(cd "$work/source/int" && sha256sum vorna.int vornam.int qorgen.int sound.int puvodni.sha256) >"$work/k"
mv "$work/k" "$work/source/int/kontrola.sha256"
mkdir -p "$work/program" "$work/trace"
cp "$program" "$work/program/instalator"
cp -r "$work/source/int" "$work/program/int"
cp -r "$work/source/game" "$work/game"
sync
(cd "$work" && strace -f -ff --seccomp-bpf -ttt -T -o "$work/trace/t" \
    -e trace=execve,openat,close,read,pread64,write,pwrite64,fsync,fdatasync,rename,renameat,renameat2,copy_file_range,fallocate,flock,clone3,exit_group \
    env -u DISPLAY "$work/program/instalator" --install game >/dev/null)
if [ -n "${VORNA_KEEP_TRACE:-}" ]; then mkdir -p "$VORNA_KEEP_TRACE" && cp "$work"/trace/t.* "$VORNA_KEEP_TRACE/"; fi
# The threads' calls in the order they started, each line "THREAD TIME CALL...".
for f in "$work"/trace/t.*; do
    awk -v thread="${f##*.}" '{ print thread, $0 }' "$f"
done | sort -s -k2,2n | awk -v work="$work/" '
    function took(line) { return match(line, /<[0-9.]+>$/) ? substr(line, RSTART + 1, RLENGTH - 2) : 0 }
    function result(line,   r) { r = line; sub(/ <[0-9.]+>$/, "", r); sub(/.* = /, "", r); return r + 0 }
    function fdOf(line,   a) { a = line; sub(/^[a-z0-9_]+\(/, "", a); sub(/[,)].*/, "", a); return a }
    function ms(t) { return sprintf("%8.2f", (t - start) * 1000) }
    function short(p) { gsub(work, "", p); return p }
    function finish(g) {
        line[g] = sprintf("%s-%s  %-6s %-28s", ms(first[g]), ms(last[g]), tid[g], short(path[g]))
        if (reads[g]) line[g] = line[g] sprintf(" read %d B in %d", rbytes[g], reads[g])
        if (writes[g]) line[g] = line[g] sprintf(" wrote %d B in %d", wbytes[g], writes[g])
        if (copies[g]) line[g] = line[g] sprintf(" copied %d B in %d", cbytes[g], copies[g])
        if (flushes[g]) line[g] = line[g] sprintf(" flushed %d (%.2f ms)", flushes[g], ftime[g] * 1000)
        order[++lines] = g
    }
    {
        thread = $1; t = $2; call = $0; sub(/^[0-9]+ [0-9.]+ /, "", call)
        if (start == "") start = t
        end = t + took(call)
        name = call; sub(/\(.*/, "", name)
        if (name == "openat" && result(call) >= 0 && call !~ /ENOENT|\/(usr|etc|proc|sys|lib)\/|locale|\.so/) {
            p = call; sub(/^openat\([^"]*"/, "", p); sub(/".*/, "", p)
            g = ++groups; path[g] = p; first[g] = t; last[g] = end; tid[g] = thread
            open[result(call)] = g
        } else if (name == "close") {
            fd = fdOf(call); if (fd in open) { g = open[fd]; last[g] = end; finish(g); delete open[fd] }
        } else if (name ~ /^(read|pread64|write|pwrite64|fsync|fdatasync|fallocate)$/) {
            fd = fdOf(call); if (!(fd in open)) next
            g = open[fd]
            last[g] = end
            if (name ~ /read/) { reads[g]++; rbytes[g] += result(call) }
            else if (name ~ /write/) { writes[g]++; wbytes[g] += result(call) }
            else if (name ~ /sync/) { flushes[g]++; ftime[g] += took(call) }
        } else if (name == "copy_file_range") {
            a = call; sub(/^copy_file_range\([0-9]+, [^,]+, /, "", a); sub(/,.*/, "", a)
            if (a in open) { g = open[a]; last[g] = end; copies[g]++; cbytes[g] += result(call) }
        } else if (name ~ /^rename/ || name == "flock" || name == "clone3") {
            c = call; sub(/ <[0-9.]+>$/, "", c)
            if (name == "flock") { g = open[fdOf(call)]; c = "lock " short(path[g]) " " c }
            if (name == "clone3") c = "starts thread " result(call)
            event[++events] = sprintf("%s-%s  %-6s %s", ms(t), ms(end), thread, short(substr(c, 1, 110)))
            etime[events] = t
        } else if (name == "exit_group") { exited = t }
    }
    END {
        for (f in open) finish(open[f])
        for (i = 1; i <= lines; i++) { g = order[i]; out[++n] = line[g]; otime[n] = first[g] }
        for (i = 1; i <= events; i++) { out[++n] = event[i]; otime[n] = etime[i] }
        # in the order of their start
        for (i = 2; i <= n; i++) {
            for (j = i; j > 1 && otime[j - 1] > otime[j]; j--) {
                x = out[j]; out[j] = out[j - 1]; out[j - 1] = x
                y = otime[j]; otime[j] = otime[j - 1]; otime[j - 1] = y
            }
        }
        print "       ms from the start  thread what"
        for (i = 1; i <= n; i++) print out[i]
        printf "the program ended at %s ms\n", ms(exited)
    }'
