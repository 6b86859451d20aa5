#!/usr/bin/env bash
# Reads the resources of the built Windows program, as windres decompiles them from the
# executable, and checks what Windows takes from them:
#   - the machine: the program is built for the system the build targets (014c: 32-bit x86);
#   - the manifest: requestedExecutionLevel asInvoker without uiAccess, the supported systems
#     from Vista to Windows 10 and 11, and no dependency on version 6 of the common controls;
#   - the version information: file and product version equal to the project's version, the
#     description and product name in plain ASCII;
#   - the icon: the group MAINICON with 16, 32, 48 and 256 pixel images.
#
#   check_resources.sh PROGRAM.exe WINDRES VERSION MACHINE
#
# VERSION is MAJOR.MINOR.PATCH; MACHINE the PE header's machine field in hex (014c, 8664).
set -euo pipefail

program=$1
windres=$2
version=$3
machine=$4

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The machine field of the PE header.
header=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
actual_machine=$(od -An -tx2 -j"$((header + 4))" -N2 "$program" | tr -d ' ')
[ "$actual_machine" = "$machine" ] || fail "machine $actual_machine, expected $machine"

rc=$(mktemp)
trap 'rm -f "$rc"' EXIT
"$windres" -i "$program" -O rc -o "$rc" 2>/dev/null || true

# The lines of one resource from its header line ("ID TYPE ...") to its END.
resource() {
    awk -v head="$1" 'index($0, head) == 1 { inside = 1 } inside { print } inside && /^END/ { exit }' "$rc"
}

# --- manifest (type 24), its quoted lines joined back into the XML text
manifest=$(resource '1 24 ' | sed -n 's/^  "\(.*\)"$/\1/p' | sed 's/\\n$//; s/""/"/g')
if [ -z "$manifest" ]; then
    fail "no manifest (resource 1 of type 24)"
else
    echo "$manifest" | grep -q '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' ||
        fail "the manifest does not request the level asInvoker without uiAccess"
    [ "$(echo "$manifest" | grep -c '<requestedExecutionLevel')" = 1 ] ||
        fail "the manifest requests more than one execution level"
    for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
        4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
        8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        echo "$manifest" | grep -q "<supportedOS Id=\"{$id}\"/>" ||
            fail "the manifest does not list the system {$id}"
    done
    if echo "$manifest" | grep -q 'Microsoft.Windows.Common-Controls'; then
        fail "the manifest asks for the common controls of version 6: the controls would change"
    fi
fi

# --- version information
info=$(resource '1 VERSIONINFO')
if [ -z "$info" ]; then
    fail "no version information"
else
    IFS=. read -r major minor patch <<<"$version"
    numbers="$major, $minor, $patch, 0"
    echo "$info" | grep -qx " FILEVERSION $numbers" ||
        fail "FILEVERSION is not $numbers: $(echo "$info" | grep FILEVERSION)"
    echo "$info" | grep -qx " PRODUCTVERSION $numbers" ||
        fail "PRODUCTVERSION is not $numbers: $(echo "$info" | grep PRODUCTVERSION)"
    value() { echo "$info" | sed -n "s/^ *VALUE \"$1\", \"\\(.*\\)\"\$/\\1/p"; }
    [ "$(value FileVersion)" = "$version" ] || fail "FileVersion is \"$(value FileVersion)\""
    [ "$(value ProductVersion)" = "$version" ] ||
        fail "ProductVersion is \"$(value ProductVersion)\""
    [ "$(value FileDescription)" = "Instalator cestiny do Tessmir: Vorna" ] ||
        fail "FileDescription is \"$(value FileDescription)\""
    [ -n "$(value ProductName)" ] || fail "no ProductName"
    if echo "$info" | LC_ALL=C grep -q '[^ -~]'; then
        fail "the version texts are not plain ASCII"
    fi
fi

# --- icon group: one line per image, "width height colors pad" as octal escapes
icon=$(resource '"MAINICON" 14 ')
if [ -z "$icon" ]; then
    fail "no icon group MAINICON"
else
    sizes=$(echo "$icon" | sed -n 's/^ *"\\\([0-7]*\)\\[0-7]*\\[0-7]*\\[0-7]*", .*/\1/p' |
        while read -r octal; do
            width=$((8#$octal))
            echo $((width == 0 ? 256 : width))  # 0 stands for 256
        done | sort -n | tr '\n' ' ')
    [ "$sizes" = "16 32 48 256 " ] || fail "the icon group holds the sizes \"$sizes\", not 16 32 48 256"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "resources of $program: manifest asInvoker, version $version, icon 16 32 48 256"
