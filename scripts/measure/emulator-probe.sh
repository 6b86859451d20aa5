#!/usr/bin/env bash
# Shows what qemu-i386 does to 32-bit Wine's threads, where the kernel starts 32-bit programs only
# through it (docs/windows.md). Two probes, each run RUNS times (default 5):
#
#   tests/wine/TlsDescriptors.c    a 32-bit Linux program: two threads set one TLS descriptor
#                                  (set_thread_area) to a base of their own, as Wine does for
#                                  each thread's TEB; exit 0 when the first one still reaches its
#                                  own base after loading %fs again, as the kernel keeps it.
#   tests/wine/ThreadExceptions.cpp a 32-bit Windows program: two threads take exceptions at once
#                                  and check their TEB after each; run under Wine without and
#                                  with scripts/lib/wine-tls.c preloaded.
#
#   scripts/measure/emulator-probe.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
work=$(mktemp -d /tmp/vorna-emulator-probe.XXXXXX)
trap 'rm -rf "$work"' EXIT

# No 32-bit C library headers needed: the probe declares the few functions it calls.
gcc -m32 -O1 -fno-pie -no-pie -nostdlib -nostartfiles -o "$work/tls-descriptors" \
    tests/wine/TlsDescriptors.c /lib/i386-linux-gnu/libc.so.6 -Wl,-dynamic-linker,/lib/ld-linux.so.2
i686-w64-mingw32-g++-posix -O2 -static -o "$work/thread-exceptions.exe" tests/wine/ThreadExceptions.cpp

tally() {
    local label=$1
    shift
    local passed=0 attempt
    for attempt in $(seq "$runs"); do
        if timeout 120 "$@" >"$work/out" 2>&1; then
            passed=$((passed + 1))
        fi
        echo "  $label, run $attempt: $(tail -n1 "$work/out")"
    done
    echo "$label: $passed of $runs passed"
}

tally "TLS descriptors, Linux program" "$work/tls-descriptors"

# The Windows probe in a prefix of its own, the shim as scripts/wine-run.sh builds it.
export VORNA_WINE_PREFIX_ROOT=$work/wine
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# The first run makes the prefix and the shim.
VORNA_WINE_PERSIST=600 scripts/wine-run.sh "$work/thread-exceptions.exe" >/dev/null 2>&1 || true
prefix=$(scripts/wine-run.sh --prefix "$work/thread-exceptions.exe")
shim=$VORNA_WINE_PREFIX_ROOT/wine-tls
wine=(env WINEPREFIX="$prefix" WINEARCH=win32 WINESERVER=/usr/lib/wine/wineserver64)
tally "Two threads' exceptions under Wine, no shim" \
    "${wine[@]}" /usr/lib/wine/wine "$work/thread-exceptions.exe"
tally "Two threads' exceptions under Wine, TLS shim" \
    "${wine[@]}" QEMU_SET_ENV="LD_PRELOAD=$shim/\$LIB/wine-tls.so" /usr/lib/wine/wine \
    "$work/thread-exceptions.exe"
scripts/wine-run.sh --kill "$work/thread-exceptions.exe"
