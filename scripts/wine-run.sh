#!/usr/bin/env bash
# Runs a Windows program under Wine in a scratch prefix of its own; the Windows build uses it as
# CMake's cross-compiling emulator, so ctest and test discovery run the test programs through it.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]     runs the program, returns its exit code
#   scripts/wine-run.sh --prefix PROGRAM.exe      prints the prefix the program would run in
#   scripts/wine-run.sh --kill PROGRAM.exe        ends that prefix's Wine server, if it runs
#
# 32-bit programs run in a 32-bit prefix with Wine's 32-bit loader, 64-bit ones in a 64-bit prefix
# with the 64-bit loader. VORNA_WINE_PREFIX_ROOT chooses where the prefixes live (default: a
# folder under /tmp); each prefix is created once (wineboot -i), under a lock, as ctest may start
# several programs at once.
set -euo pipefail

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

case "$(pe_machine "$program")" in
    014c)
        arch=win32
        loader=/usr/lib/wine/wine
        server=/usr/lib/wine/wineserver32
        ;;
    8664)
        arch=win64
        loader=/usr/lib/wine/wine64
        server=/usr/lib/wine/wineserver64
        ;;
    *)
        echo "wine-run.sh: $program is no Windows program for x86 or x86-64" >&2
        exit 2
        ;;
esac

root=${VORNA_WINE_PREFIX_ROOT:-/tmp/vorna-wine-$(id -u)}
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

mkdir -p "$root"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.vorna-ready" ]; then
        "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&-
        touch "$WINEPREFIX/.vorna-ready"
    fi
    # The first program of a new server starts Wine's helper processes (services, devices),
    # which keep the program's output open until the server ends. Start the server here, kept
    # alive between programs, and the helpers with no output of ours, or every caller reading the
    # program's output (ctest) would wait for them. A server already running refuses (exit 2).
    # (Neither may inherit the lock, or it would be held as long as they live.)
    if "$server" -p"${VORNA_WINE_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&-; then
        "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.lock"

exec "$loader" "$@"
