#!/usr/bin/env bash
# Where the bytes of the Windows program go: the sizes of what the linker put into
# instalator.exe, grouped by origin, from the link map the Windows build writes beside it.
#
#   scripts/measure/size-report.sh [BUILD_DIR] [TOP]
#
# BUILD_DIR as given to build-windows.sh (default build-win); TOP: how many single files to list
# (default 25).
#
# Counts the sections that end up in the file (code, data, the unwinder's tables, resources,
# relocations); the debugging sections of the libraries are not shipped (the link strips them).
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${1:-build-win}
top=${2:-25}
map=$build_dir/bin/instalator.map
if [ ! -f "$map" ]; then
    echo "No link map $map: build first (scripts/build-windows.sh $build_dir)." >&2
    exit 1
fi

echo "$build_dir/bin/instalator.exe: $(stat -c %s "$build_dir/bin/instalator.exe") bytes"

# One line per input section that is shipped: size, origin group, input file.
sections=$(awk '
function hex(text,    i, v) {
    v = 0
    text = tolower(substr(text, 3))
    for (i = 1; i <= length(text); i++) {
        v = v * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    }
    return v
}
function member(file) {
    sub(/.*\(/, "", file)
    sub(/\)$/, "", file)
    return file
}
function origin(file, name,    m) {
    if (file ~ /^dll stuff/) return "linker: base relocations"
    if (file ~ /^(BYTE|SHORT|LONG|QUAD) /) return "linker: fillers"
    if (file ~ /\.rc\.res$/) return "resources (icon, manifest, version)"
    if (file ~ /(^|\/)src\//) {
        # Templates of a library instantiated in our code are still that library.
        if (name ~ /N3CLI/) return "CLI11 (instantiated in src/cli)"
        m = file
        sub(/.*(^|\/)src\//, "", m)
        sub(/\/.*/, "", m)
        return "our code: src/" m
    }
    if (file ~ /libstdc\+\+\.a/) {
        m = member(file)
        if (m ~ /^fs_|fs_(dir|ops|path)/) return "libstdc++: std::filesystem"
        if (m ~ /(locale|facets|codecvt|ctype|time_members|monetary|numeric_members|messages|collate)/)
            return "libstdc++: locale"
        if (m ~ /(stream|^ios|ios_|globals_io|basic_file|ext11|iostream)/)
            return "libstdc++: iostreams"
        if (m ~ /string/) return "libstdc++: strings"
        if (m ~ /demangle/) return "libstdc++: demangler (terminate message)"
        if (m ~ /(^eh_|except|type_info|tinfo|dyncast|bad_|vterminate|system_error|functexcept)/)
            return "libstdc++: exceptions, RTTI"
        return "libstdc++: other"
    }
    if (file ~ /libgcc(_eh)?\.a/) return "libgcc: unwinder, helpers"
    if (file ~ /libpthread\.a|winpthread/) return "winpthreads"
    if (file ~ /libmingwex\.a/) {
        m = member(file)
        if (m ~ /(pformat|printf|strto|gdtoa|gethex|hexnan|misc|smisc|dmisc|gmisc|sum|hd_init)/)
            return "mingw-w64: printf, strtod"
        return "mingw-w64: C library, other"
    }
    if (file ~ /(crt2|crtbegin|crtend|dllcrt2)\.o$|libmingw32\.a|libmsvcrt\.a\(lib32/)
        return "mingw-w64: start-up, msvcrt glue"
    if (file ~ /lib[a-z0-9_]+\.a\(/) return "imports (system DLLs)"
    return "other: " file
}
/^Linker script and memory map/ { inmap = 1; next }
!inmap { next }
/^[^ ]/ { out = $1; keep = (out !~ /^\.debug/ && out != ".bss"); next }
/^ [^ *]/ {
    name = $1
    if (NF == 1) { pending = 1; next }
    pending = 0
    if ($2 ~ /^0x/ && $3 ~ /^0x/ && NF >= 4) add(name, $3, $4)
    next
}
pending && /^ +0x/ && $2 ~ /^0x/ && NF >= 3 { add(name, $2, $3); pending = 0; next }
{ pending = 0 }
function add(name, size, file,    n) {
    n = hex(size)
    if (!keep || n == 0) return
    file = $0
    sub(/^ *[^ ]* *0x[0-9a-f]+ +0x[0-9a-f]+ +/, "", file)
    if (file == $0) sub(/^ *0x[0-9a-f]+ +0x[0-9a-f]+ +/, "", file)
    printf "%d\t%s\t%s\n", n, origin(file, name), file
}
' "$map")

total=$(awk -F'\t' '{ s += $1 } END { print s }' <<<"$sections")
echo "sections in the file: $total bytes"
echo
echo "By origin (bytes, share):"
awk -F'\t' -v total="$total" '{ s[$2] += $1 } END { for (g in s) printf "%9d  %5.1f%%  %s\n", s[g], 100 * s[g] / total, g }' \
    <<<"$sections" | sort -rn
echo
echo "The $top largest input files (bytes):"
awk -F'\t' '{ s[$3] += $1 } END { for (f in s) printf "%9d  %s\n", s[f], f }' <<<"$sections" |
    sed -E 's#/usr/lib/gcc/[^ ]*/(lib[^/]*\.a)#\1#; s#/usr/[^ ]*/lib/(lib[^/]*\.a)#\1#; s#/usr/[^ ]*/(crt[^/]*\.o)#\1#' |
    sed 's#  dll stuff$#  (the linker'"'"'s base relocations)#' |
    sort -rn | head -n "$top"
