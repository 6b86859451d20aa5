#!/usr/bin/env bash
# Makes the Linux program as one file for every distribution: the static launcher (src/launcher)
# with, in a section of its own image, a zstd-compressed tar of the folder the program runs
# from. That folder carries the program and every library it maps, taken from this Debian
# machine's packages (ldd), the C library and its loader, Qt's xcb and offscreen platform
# plugins, qt.conf and the window's font with its fontconfig file:
#
#   instalator  ld-linux-x86-64.so.2  qt.conf  debian-packages.txt
#   lib/*.so*   plugins/platforms/*.so  fonts/ms_sans_serif.ttf  fonts/fonts.conf  gconv/
#
# Every ELF file is stripped; its run path points into the folder (patchelf), and the launcher
# starts the program through the carried loader without the host's ld.so.cache.
#
#   scripts/release/bundle.sh PROGRAM LAUNCHER OUT
#
# writes OUT/instalator (the one file, executable), OUT/folder/ (the same folder unpacked: what
# VORNA_BUNDLE_DIR starts as it is), OUT/carried-files.txt (the host's file of each carried one,
# one path a line, as dpkg -S knows it) and OUT/folder/debian-packages.txt (each Debian package
# the files come from, with its version).
set -euo pipefail
program=$(realpath "$1")
launcher=$(realpath "$2")
out=$(realpath -m "$3")
root=$(realpath "$(dirname "$0")/../..")
readonly kFont=/usr/share/wine/fonts/ms_sans_serif.ttf
readonly kPlugins=(platforms/libqxcb.so platforms/libqoffscreen.so)
# What Qt opens itself (dlopen) where the host has it, and ldd cannot see: the X cursor library
# of the xcb plugin. Missing from the folder, the loader would take the host's.
readonly kOpened=(/usr/lib/x86_64-linux-gnu/libXcursor.so.1)
export LC_ALL=C

fail() {
    echo "bundle.sh: $*" >&2
    exit 1
}
for tool in patchelf zstd objcopy strip; do
    command -v "$tool" >/dev/null || fail "needs $tool (scripts/lib/packages.sh: BUNDLE_PACKAGES)"
done
[ -f "$kFont" ] || fail "no $kFont (fonts-wine)"
plugin_root=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)

rm -rf "$out"
folder=$out/folder
mkdir -p "$folder/lib" "$folder/plugins/platforms" "$folder/fonts" "$folder/gconv"
carried=()  # host paths

# Every library an ELF file maps, as ldd resolves it on this machine; the loader is carried
# under its own name, not in lib/.
libraries_of() {
    ldd "$1" | awk '/=> \// { print $1, $3 } /^\t\/.*ld-linux/ { print "LOADER", $1 }'
}

declare -A seen=()
add_libraries() {
    local name path
    while read -r name path; do
        if [ "$name" = LOADER ] || [[ $name == ld-linux* ]]; then
            continue
        fi
        [ -n "${seen[$name]:-}" ] && continue
        seen[$name]=$path
        strip --strip-unneeded -o "$folder/lib/$name" "$path"
        patchelf --set-rpath "\$ORIGIN" "$folder/lib/$name"
        carried+=("$path")
    done < <(libraries_of "$1")
}

strip -o "$folder/instalator" "$program"
patchelf --set-rpath "\$ORIGIN/lib" "$folder/instalator"
add_libraries "$program"
for plugin in "${kPlugins[@]}"; do
    [ -f "$plugin_root/$plugin" ] || fail "no $plugin_root/$plugin (qt6-base)"
    strip --strip-unneeded -o "$folder/plugins/$plugin" "$plugin_root/$plugin"
    patchelf --set-rpath "\$ORIGIN/../../lib" "$folder/plugins/$plugin"
    carried+=("$plugin_root/$plugin")
    add_libraries "$plugin_root/$plugin"
done
for library in "${kOpened[@]}"; do
    [ -f "$library" ] || fail "no $library (scripts/lib/packages.sh: BUNDLE_PACKAGES)"
    name=$(basename "$library")
    strip --strip-unneeded -o "$folder/lib/$name" "$(realpath "$library")"
    patchelf --set-rpath "\$ORIGIN" "$folder/lib/$name"
    carried+=("$library")
    add_libraries "$library"
done
loader=$(ldd "$program" | awk '/ld-linux-x86-64/ { print ($3 ? $3 : $1); exit }')
cp "$(realpath "$loader")" "$folder/ld-linux-x86-64.so.2"
carried+=("$loader")
cp "$kFont" "$folder/fonts/"
carried+=("$kFont")
cp "$root/scripts/release/bundle/qt.conf" "$folder/qt.conf"
cp "$root/scripts/release/bundle/fonts.conf" "$folder/fonts/fonts.conf"

# Each carried file as dpkg knows it (usrmerge: /lib is /usr/lib), and its package.
: >"$out/carried-files.txt"
declare -A packages=()
for path in "${carried[@]}"; do
    known=
    for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr$path" \
        "$(realpath "$path" | sed 's|^/usr||')"; do
        if owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1); then
            known=$candidate
            packages[${owner%%: *}]=1
            break
        fi
    done
    [ -n "$known" ] || fail "$path belongs to no Debian package"
    echo "$known" >>"$out/carried-files.txt"
done
sort -u -o "$out/carried-files.txt" "$out/carried-files.txt"
for package in "${!packages[@]}"; do
    dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' "${package%%,*}"
done | sort -u >"$folder/debian-packages.txt"

# The same bytes from the same files: names sorted, one time, no owner of this machine.
chmod -R u=rwX,go=rX "$folder"
mapfile -t entries < <(cd "$folder" && ls -A)
tar -C "$folder" --format=ustar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
    -cf "$out/folder.tar" "${entries[@]}"
# zstd -19 takes a minute or more of a core, and gives the same bytes for the same input (with any
# number of threads). VORNA_BUNDLE_CACHE=FOLDER keeps what it made there by the tar's SHA-256 and
# zstd's version, so that the same folder is compressed once: the release test's second build of
# the same commit takes the first one's.
readonly kCompress=(zstd -q -19 -T0 --check)
cached=
if [ -n "${VORNA_BUNDLE_CACHE:-}" ]; then
    key=$({ sha256sum <"$out/folder.tar"; zstd --version; echo "${kCompress[*]}"; } |
        sha256sum | cut -c1-32)
    cached=$VORNA_BUNDLE_CACHE/$key.tar.zst
fi
if [ -n "$cached" ] && [ -f "$cached" ]; then
    cp "$cached" "$out/folder.tar.zst"
else
    "${kCompress[@]}" -o "$out/folder.tar.zst" "$out/folder.tar"
    if [ -n "$cached" ]; then
        mkdir -p "$VORNA_BUNDLE_CACHE"
        cp "$out/folder.tar.zst" "$cached.$$" && mv "$cached.$$" "$cached"
    fi
fi
sha256sum "$out/folder.tar.zst" | cut -c1-16 | tr -d '\n' >"$out/id"
strip -o "$out/launcher" "$launcher"
objcopy --add-section .vorna.bundle="$out/folder.tar.zst" \
    --set-section-flags .vorna.bundle=contents,readonly \
    --add-section .vorna.bundle.id="$out/id" --set-section-flags .vorna.bundle.id=contents,readonly \
    "$out/launcher" "$out/instalator"
chmod 755 "$out/instalator"
rm -f "$out/folder.tar" "$out/folder.tar.zst" "$out/launcher"
kept=
[ -z "$cached" ] || kept=", compressed in $cached"
echo "bundle.sh: $out/instalator ($(stat -c %s "$out/instalator") bytes," \
    "$(wc -l <"$out/carried-files.txt") files carried, id $(cat "$out/id")$kept)"
