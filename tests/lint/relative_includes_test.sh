#!/usr/bin/env bash
# relative_includes.sh on a small tree of its own: each include of the table is found or left
# alone as its verdict says, and the exit status follows.
set -euo pipefail
check=$(realpath "$(dirname "$0")/relative_includes.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file|include line|verdict (crosses: reported; fine: not)
readonly kCases=(
    'src/install/Run.cpp|#include "../os/PosixPath.h"|crosses'
    'src/install/Plan.cpp|#  include <../patch/detail/PatchRun.h>|crosses'
    'src/install/steps/Kind.cpp|#include "../../find/GameFinder.h"|crosses'
    'tools/vorna-int/Make.cpp|#include "../../src/install/Plan.h"|crosses'
    'src/cli/Commands.cpp|#include "../../tools/vorna-int/MakeCommand.h"|crosses'
    'tests/install/PlanTest.cpp|#include "../../src/install/Plan.h"|crosses'
    'src/ui/Window.cpp|#include "detail/../../vcl/Backend.h"|crosses'
    'src/install/steps/Copied.cpp|#include "../Installer.h"|fine'
    'src/patch/detail/Run.h|#include "../PatchScript.h"|fine'
    'tests/e2e/Clock.cpp|#include "../support/TempFolder.h"|fine'
    'src/os/File.cpp|#include "File.h"|fine'
    'src/install/Install.cpp|// #include "../os/PosixPath.h" in a comment|fine'
)

failed=0
# Writes the table's files (each include on line 2) under $work/tree; prints the lines that
# should be reported, FILE:2.
make_tree() {
    local entry file include verdict
    rm -rf "$work/tree"
    for entry in "${kCases[@]}"; do
        IFS='|' read -r file include verdict <<<"$entry"
        mkdir -p "$work/tree/$(dirname "$file")"
        printf '// %s\n%s\n' "$verdict" "$include" >"$work/tree/$file"
        [ "$verdict" = fine ] || echo "$file:2"
    done | LC_ALL=C sort
}

expected=$(make_tree)
status=0
"$check" "$work/tree" >"$work/out" || status=$?
reported=$(cut -d: -f1-2 "$work/out" | LC_ALL=C sort)
if [ "$status" -ne 1 ] || [ "$reported" != "$expected" ]; then
    echo "FAIL the crossing includes: status $status, reported:" >&2
    cat "$work/out" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    failed=1
fi
if ! grep -qF 'src/install/Run.cpp:2: includes ../os/PosixPath.h, a header of src/os/' "$work/out"; then
    echo "FAIL the report does not name the include and the layer it reaches" >&2
    failed=1
fi

# Without the crossings the same tree passes, silently.
grep -l 'crosses' -r "$work/tree" | xargs rm
status=0
"$check" "$work/tree" >"$work/out" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/out" ]; then
    echo "FAIL a tree without crossings: status $status, $(cat "$work/out")" >&2
    failed=1
fi
[ "$failed" -eq 0 ] && echo "relative includes: the table's crossings found, nothing else"
