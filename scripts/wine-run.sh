#!/usr/bin/env bash
# Runs a Windows program under Wine in a scratch prefix of its own; the Windows build uses it as
# CMake's cross-compiling emulator, so ctest and test discovery run the test programs through it.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]     runs the program, returns its exit code
#   scripts/wine-run.sh --prefix PROGRAM.exe      prints the prefix the program would run in
#   scripts/wine-run.sh --kill PROGRAM.exe        ends that prefix's Wine server, if it runs
#
# 32-bit programs run in a 32-bit prefix (WINEARCH=win32) with Wine's 32-bit loader, 64-bit ones
# in a 64-bit prefix with the 64-bit loader. Both are served by the native 64-bit wineserver where
# it is installed, as Debian's own `wineserver` does: it serves 32-bit programs as well, and it is
# never emulated where the kernel starts 32-bit programs only through qemu-i386
# (ensure_i386_programs_run in scripts/lib/packages.sh).
#
# Where qemu-i386 runs 32-bit programs, each of Wine's processes there gets scripts/lib/wine-tls.c
# preloaded, without which any process with two threads dies at its first exception
# (docs/windows.md); the emulator is set up again first if someone removed it.
#
# The prefixes live in VORNA_WINE_PREFIX_ROOT; by default in wine-prefixes/ of the build folder
# that holds the program (the nearest folder above it with a CMakeCache.txt), else under /tmp.
# Each prefix is created once (wineboot -i), under a lock, as ctest may start several programs at
# once. A newly started server is checked: it must list the drive C:, which Wine's mount manager
# publishes. A start without it, and a failed creation of the prefix, are retried.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
mode=run
case "${1:-}" in
    --prefix | --kill)
        mode=${1#--}
        shift
        ;;
esac
program=${1:?usage: wine-run.sh [--prefix | --kill] PROGRAM.exe [ARGS...]}

# The machine field of the PE header tells 32-bit (014c) from 64-bit (8664) programs.
pe_machine() {
    local header
    header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j"$((header + 4))" -N2 "$1" | tr -d ' '
}

server=/usr/lib/wine/wineserver64
case "$(pe_machine "$program")" in
    014c)
        arch=win32
        loader=/usr/lib/wine/wine
        [ -x "$server" ] || server=/usr/lib/wine/wineserver32
        ;;
    8664)
        arch=win64
        loader=/usr/lib/wine/wine64
        ;;
    *)
        echo "wine-run.sh: $program is no Windows program for x86 or x86-64" >&2
        exit 2
        ;;
esac

# The build folder above the program, if any.
build_folder() {
    local dir
    dir=$(cd "$(dirname "$program")" && pwd)
    while [ "$dir" != / ]; do
        if [ -f "$dir/CMakeCache.txt" ]; then
            echo "$dir"
            return 0
        fi
        dir=$(dirname "$dir")
    done
    return 1
}

if [ -n "${VORNA_WINE_PREFIX_ROOT:-}" ]; then
    root=$VORNA_WINE_PREFIX_ROOT
elif build=$(build_folder); then
    root=$build/wine-prefixes
else
    root=/tmp/vorna-wine-$(id -u)
fi
export WINEPREFIX="$root/$arch"
export WINEARCH=$arch
export WINELOADER=$loader
export WINEDEBUG=${WINEDEBUG:--all}
# No dialog offering to install Mono or Gecko: the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ "$mode" = prefix ]; then
    echo "$WINEPREFIX"
    exit 0
fi
if [ "$mode" = kill ]; then
    "$server" -k 2>/dev/null || true
    exit 0
fi

kAttempts=5
kPrefixSeconds=600
mkdir -p "$root"

# Whether 32-bit programs run through qemu-i386: registered with binfmt_misc, it is asked before
# the kernel's own ELF loader.
emulated_i386() {
    grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386
}

if [ "$arch" = win32 ]; then
    if ! /lib/ld-linux.so.2 --help >/dev/null 2>&1; then
        source "$here/lib/packages.sh"
        ensure_i386_programs_run >&2
    fi
    if emulated_i386; then
        # $LIB, which ld.so expands, picks the 32-bit shim for Wine and an empty one for the
        # 64-bit programs that inherit the variable (else ld.so complains in each of them).
        shims=$root/wine-tls
        shim=$shims/lib/i386-linux-gnu/wine-tls.so
        if [ ! -f "$shim" ] || [ "$shim" -ot "$here/lib/wine-tls.c" ]; then
            mkdir -p "$(dirname "$shim")" "$shims/lib/x86_64-linux-gnu"
            gcc -m32 -shared -nostdlib -fPIC -fno-stack-protector -O2 -o "$shim.$$" \
                "$here/lib/wine-tls.c"
            gcc -shared -nostdlib -o "$shims/lib/x86_64-linux-gnu/wine-tls.so.$$" -x c /dev/null
            mv "$shims/lib/x86_64-linux-gnu/wine-tls.so.$$" "$shims/lib/x86_64-linux-gnu/wine-tls.so"
            mv "$shim.$$" "$shim"
        fi
        # For the emulated programs only: qemu-i386 sets it in the environment it gives them.
        export QEMU_SET_ENV="LD_PRELOAD=$shims/\$LIB/wine-tls.so"
    fi
fi

# The program that tells whether Wine lists the drive C:, built once per prefix root; none when
# there is no MinGW-w64 compiler (then a start is not checked).
drives_probe() {
    local probe=$root/wine-drives.exe
    if [ ! -f "$probe" ] || [ "$probe" -ot "$here/lib/wine-drives.c" ]; then
        i686-w64-mingw32-gcc-posix -O2 -s -o "$probe" "$here/lib/wine-drives.c" 2>/dev/null ||
            return 1
    fi
    echo "$probe"
}

# Makes the prefix (wineboot -i) and waits for the server that did it to end.
create_prefix() {
    local attempt
    for attempt in $(seq "$kAttempts"); do
        rm -rf "$WINEPREFIX"
        # Bounded: under qemu-i386 one of wineboot's processes sometimes hangs, and then so would
        # the wait for the server to end.
        if timeout "$kPrefixSeconds" "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&- &&
            timeout "$kPrefixSeconds" "$server" -w 2>/dev/null 9>&-; then
            touch "$WINEPREFIX/.vorna-ready"
            return 0
        fi
        echo "wine-run.sh: wineboot -i failed in $WINEPREFIX (try $attempt of $kAttempts)" >&2
        "$server" -k 2>/dev/null 9>&- || true
        timeout 30 "$server" -w 2>/dev/null 9>&- || true
    done
    return 1
}

# Starts the server, kept alive between programs, and Wine's helper processes (services, devices)
# with no output of ours: the first program of a new server starts them, and they keep its output
# open until the server ends, so every caller reading the program's output (ctest) would wait for
# them. Returns 2 when a server runs already (its start was checked by whoever made it), 1 when
# the new one still lists no drive letter after a while (the mount manager starts a little after
# the other helpers).
start_server() {
    "$server" -p"${VORNA_WINE_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&- || return 2
    timeout 300 "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
    local probe
    probe=$(drives_probe) || return 0
    local started=$SECONDS
    until timeout 60 "$loader" "$probe" </dev/null >/dev/null 2>&1 9>&-; do
        if [ $((SECONDS - started)) -ge 30 ]; then
            return 1
        fi
        sleep 1
    done
}

(
    flock 9
    if [ ! -f "$WINEPREFIX/.vorna-ready" ]; then
        create_prefix || exit 1
    fi
    for attempt in $(seq "$kAttempts"); do
        status=0
        start_server || status=$?
        if [ "$status" -ne 1 ]; then
            exit 0
        fi
        echo "wine-run.sh: Wine started without drive letters, its mount manager dead" \
            "(try $attempt of $kAttempts)" >&2
        "$server" -k 2>/dev/null 9>&- || true
        "$server" -w 2>/dev/null 9>&- || true
    done
    echo "wine-run.sh: going on without drive letters" >&2
) 9>"$WINEPREFIX.lock"

exec "$loader" "$@"
