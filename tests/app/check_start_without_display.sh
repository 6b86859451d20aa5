#!/usr/bin/env bash
# The Windows program where the system cannot make its windows: Wine without a display, whose
# CreateWindowExW then fails. The program must end at once with a non-zero status (the failure
# raised and sent to the error display), never run on with no window to show.
#
#   check_start_without_display.sh WINE_RUN PROGRAM.exe PREFIX_ROOT
#
# PREFIX_ROOT: a Wine prefix of this test's own, whose server never saw a display.
set -euo pipefail

wine_run=$1
program=$2
export VORNA_WINE_PREFIX_ROOT=$3
unset DISPLAY WAYLAND_DISPLAY

status=0
output=$(timeout 120 "$wine_run" "$program" 2>&1) || status=$?
"$wine_run" --kill "$program" || true
if [ "$status" -eq 124 ]; then
    echo "FAIL: the program ran on without its windows" >&2
    exit 1
fi
if [ "$status" -ne 1 ]; then
    echo "FAIL: the program ended with status $status, not 1: $output" >&2
    exit 1
fi
echo "without a display the program ended with status 1"
