#!/usr/bin/env bash
# Checks that the built Windows programs can start on Windows XP, as the loader of XP decides it
# before any of the program's code runs:
#   - every function a program imports is one that 32-bit Windows XP has: it is in LIST, where
#     each was checked once (the list says how); a new import fails here until it is;
#   - every import is by name (an ordinal says nothing about when the function came);
#   - the system version the image asks for is at most XP's, 5.1.
#
#   check_imports.sh OBJDUMP LIST PROGRAM.exe...
#
# OBJDUMP is the toolchain's objdump, which reads the import tables (objdump -p).
set -euo pipefail

objdump=$1
list=$2
shift 2

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# "DLL FUNCTION" per line, the DLL's name in capitals (the tables spell it either way).
allowed=$(sed 's/#.*//' "$list" | awk 'NF >= 2 { print toupper($1), $2 }' | sort -u)

total=0
names=()
for program in "$@"; do
    name=$(basename "$program")
    names+=("$name")
    header=$("$objdump" -p "$program")

    for field in OSystem Subsystem; do
        major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' <<<"$header")
        minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' <<<"$header")
        if [ -z "$major" ] || [ -z "$minor" ]; then
            fail "$name: no $field version in the header"
        elif [ "$major" -gt 5 ] || { [ "$major" -eq 5 ] && [ "$minor" -gt 1 ]; }; then
            fail "$name: the image asks for Windows $major.$minor ($field version); XP is 5.1"
        fi
    done

    # The import tables: a "DLL Name:" line, then one line per function (address, hint, name),
    # up to a blank line; an import by ordinal has no name there.
    imports=$(awk '
        /^\tDLL Name: / { dll = toupper($3); next }
        /^[ \t]*$/ { dll = ""; next }
        dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3 }
    ' <<<"$header" | sort -u)
    if ! grep -q '^KERNEL32.DLL ' <<<"$imports"; then
        fail "$name: no import of KERNEL32.DLL read (has objdump's output changed?)"
        continue
    fi
    while read -r dll function; do
        if [ "$function" = "<none>" ]; then
            fail "$name imports from $dll by ordinal"
        fi
    done < <(grep ' <none>$' <<<"$imports" || true)
    while read -r dll function; do
        fail "$name imports $function from $dll, which $(basename "$list") does not name" \
            "(its head says how to check one)"
    done < <(comm -23 <(grep -v ' <none>$' <<<"$imports") <(echo "$allowed"))
    total=$((total + $(wc -l <<<"$imports")))
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "${names[*]}: $total imports, all in Windows XP; no image asks for a later system"
