#!/usr/bin/env bash
# Makes what translators ship, in dist/ (<version> is the project's VERSION in CMakeLists.txt):
#
#   for players
#   cestina-vorna-<version>.exe                  the one-file installer for Windows (vorna-int pack)
#   cestina-vorna-<version>-linux                the same for Linux, executable: the program with
#                                                everything it maps (scripts/bundle.sh), so it
#                                                starts on any x86-64 distribution
#   cestina-vorna-<version>-windows.zip          cestina-vorna-<version>/: instalator.exe, int/,
#                                                CTIMNE.txt
#   cestina-vorna-<version>-linux-x86_64.tar.gz  cestina-vorna-<version>/: the same program
#                                                (bundle) as instalator, int/, CTIMNE.txt, the desktop entry
#                                                (instalator.desktop), its icon (instalator.png)
#                                                and pridat-do-nabidky.sh, which puts the entry
#                                                in the desktop's menu
#   for translators
#   vorna-int-<version>-windows.zip              vorna-int-<version>/vorna-int.exe
#   vorna-int-<version>-linux.tar.gz             vorna-int-<version>/vorna-int
#
#   SHA256SUMS                                   of all the above (sha256sum -c SHA256SUMS)
#
#   scripts/release.sh [INT_FOLDER]
#
# INT_FOLDER holds the four files the installer reads (vorna.int, vornam.int, qorgen.int,
# sound.int), and kontrola.sha256 if the translator made one (it must fit them); without one, the
# archives get one written here. By default the sample that the Linux build makes.
#
# Settings, from the environment:
#   DIST=FOLDER                   where the files go (default dist/)
#   VORNA_TRANSLATOR_EMAIL=ADDR   the translator's contact, given to both builds (the note names
#                                 it) and written in CTIMNE.txt; without it the builds keep theirs
#   VORNA_LINUX_BUILD=DIR         take DIR/bin/instalator and DIR/bin/vorna-int of a finished
#   VORNA_WINDOWS_BUILD=DIR       build (DIR/bin/instalator.exe, DIR/bin/vorna-int.exe) instead
#                                 of building in build-release/linux (build-release/windows)
#
# The programs are stripped before they are packed: strip drops whatever follows the image. The
# Linux program's bundle is made of stripped files and never stripped again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
umask 022

root=$(pwd)
dist=$(realpath -m "${DIST:-dist}")
jobs=$(nproc)
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
readonly kScripts=(vorna.int vornam.int qorgen.int sound.int)
readonly kChecksums=kontrola.sha256

fail() {
    echo "release.sh: $*" >&2
    exit 1
}

email_setting=()
if [ -n "${VORNA_TRANSLATOR_EMAIL:-}" ]; then
    if LC_ALL=C grep -q '[^!-~]' <<<"$VORNA_TRANSLATOR_EMAIL"; then
        fail "VORNA_TRANSLATOR_EMAIL must be plain ASCII without blanks: $VORNA_TRANSLATOR_EMAIL"
    fi
    email_setting=(-DVORNA_TRANSLATOR_EMAIL="$VORNA_TRANSLATOR_EMAIL")
fi

ensure_packages "${BUILD_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"
linux_build=${VORNA_LINUX_BUILD:-}
if [ -z "$linux_build" ]; then
    linux_build=build-release/linux
    ensure_packages "${GUI_PACKAGES[@]}"
    echo "== Linux build ($linux_build)"
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON \
        -DVORNA_BUILD_TESTS=OFF "${email_setting[@]}"
    cmake --build "$linux_build" -j "$jobs"
fi
windows_build=${VORNA_WINDOWS_BUILD:-}
if [ -z "$windows_build" ]; then
    windows_build=build-release/windows
    echo "== Windows build ($windows_build)"
    ./scripts/build-windows.sh "$windows_build"
fi
linux_build=$(realpath "$linux_build")
windows_build=$(realpath "$windows_build")
for program in "$linux_build"/bin/{instalator,vorna-int,instalator.png} \
    "$windows_build"/bin/{instalator.exe,vorna-int.exe}; do
    [ -f "$program" ] || fail "no $program"
done
if ! i686-w64-mingw32-objdump -f "$windows_build/bin/instalator.exe" | grep -q 'pei-i386'; then
    fail "$windows_build/bin/instalator.exe is not the 32-bit program that ships"
fi

# ---- The Linux program as one file for every distribution (scripts/bundle.sh): the launcher
# with the program, every library it maps, the loader, Qt's plugin and the font in its image,
# made in the Linux build (target vorna_bundle). What it carries is listed, one host path a line,
# in $bundle_carried (for the licences); the Debian packages' versions are in the bundle's
# debian-packages.txt. linux_bundle OUT copies the one file, stripped already, to OUT.
bundle_carried=$linux_build/bundle/carried-files.txt
linux_bundle() {
    ensure_packages "${BUNDLE_PACKAGES[@]}"
    cmake --build "$linux_build" --target vorna_bundle >/dev/null ||
        fail "the bundle of $linux_build could not be made (cmake --build $linux_build --target vorna_bundle)"
    [ -f "$bundle_carried" ] || fail "no $bundle_carried"
    cp "$linux_build/bundle/instalator" "$1"
}
# ---- end of the one Linux file

# The contact of the builds, which the note of both programs names; CTIMNE.txt names the same.
contact_of() {
    sed -n 's/^VORNA_TRANSLATOR_EMAIL:[A-Z]*=//p' "$1/CMakeCache.txt"
}
email=$(contact_of "$linux_build")
[ -n "$email" ] || fail "$linux_build/CMakeCache.txt names no VORNA_TRANSLATOR_EMAIL"
if [ "$(contact_of "$windows_build")" != "$email" ]; then
    fail "the builds name different contacts: $email ($linux_build)," \
        "$(contact_of "$windows_build") ($windows_build)"
fi
if [ -n "${VORNA_TRANSLATOR_EMAIL:-}" ] && [ "$VORNA_TRANSLATOR_EMAIL" != "$email" ]; then
    fail "the builds name $email, not VORNA_TRANSLATOR_EMAIL=$VORNA_TRANSLATOR_EMAIL" \
        "(configure them with -DVORNA_TRANSLATOR_EMAIL=$VORNA_TRANSLATOR_EMAIL)"
fi

int_folder=$(realpath "${1:-$linux_build/bin/int}")
for name in "${kScripts[@]}"; do
    [ -f "$int_folder/$name" ] || fail "$int_folder has no $name"
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
players=cestina-vorna-$version
tools=vorna-int-$version

# The int folder of both archives, with its checksums; the one-file installers are packed from it.
int_stage=$stage/int
mkdir -p "$int_stage"
for name in "${kScripts[@]}"; do
    cp "$int_folder/$name" "$int_stage/"
done
if [ -f "$int_folder/$kChecksums" ]; then
    cp "$int_folder/$kChecksums" "$int_stage/"
    (cd "$int_stage" && sha256sum --check --strict --quiet "$kChecksums") ||
        fail "$int_folder/$kChecksums does not fit the files beside it"
else
    (cd "$int_stage" && sha256sum "${kScripts[@]}" >"$kChecksums")
fi
chmod 644 "$int_stage"/*

mkdir -p "$stage/bin"
i686-w64-mingw32-strip -o "$stage/bin/instalator.exe" "$windows_build/bin/instalator.exe"
i686-w64-mingw32-strip -o "$stage/bin/vorna-int.exe" "$windows_build/bin/vorna-int.exe"
linux_bundle "$stage/bin/instalator"
strip -o "$stage/bin/vorna-int" "$linux_build/bin/vorna-int"

# CTIMNE.txt from its template: the version and the contact filled in, CR LF line ends (Notepad).
players_text() {
    local template
    template=$(<"scripts/release/CTIMNE-$1.txt.in")
    template=${template//@VERSION@/"$version"}
    template=${template//@EMAIL@/"$email"}
    printf '%s\n' "$template" | sed 's/$/\r/' >"$2"
}

mkdir -p "$stage/windows/$players" "$stage/linux/$players" "$stage/windows/$tools" \
    "$stage/linux/$tools"
cp -r "$int_stage" "$stage/bin/instalator.exe" "$stage/windows/$players/"
players_text windows "$stage/windows/$players/CTIMNE.txt"
cp -r "$int_stage" "$stage/bin/instalator" "$linux_build/bin/instalator.png" \
    src/app/resources/instalator.desktop src/app/resources/pridat-do-nabidky.sh \
    "$stage/linux/$players/"
chmod 644 "$stage/linux/$players/instalator.png" "$stage/linux/$players/instalator.desktop"
players_text linux "$stage/linux/$players/CTIMNE.txt"
cp "$stage/bin/vorna-int.exe" "$stage/windows/$tools/"
cp "$stage/bin/vorna-int" "$stage/linux/$tools/"

products=("$players.exe" "$players-linux" "$players-windows.zip" "$players-linux-x86_64.tar.gz"
    "$tools-windows.zip" "$tools-linux.tar.gz")
mkdir -p "$dist"
(cd "$dist" && rm -f "${products[@]}" SHA256SUMS)

"$stage/bin/vorna-int" pack "$int_stage" --program "$stage/bin/instalator.exe" \
    -o "$dist/$players.exe" >/dev/null
"$stage/bin/vorna-int" pack "$int_stage" --program "$stage/bin/instalator" \
    -o "$dist/$players-linux" >/dev/null
chmod 755 "$dist/$players-linux"
chmod 644 "$dist/$players.exe"

# zip_folder/tar_folder STAGE FOLDER ARCHIVE: STAGE/FOLDER into ARCHIVE, named from FOLDER down,
# in sorted order, with no owner of this machine.
zip_folder() {
    (cd "$1" && find "$2" -print | LC_ALL=C sort | zip -q -X -@ "$3")
}
tar_folder() {
    tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$2" | gzip -9n >"$3"
}
zip_folder "$stage/windows" "$players" "$dist/$players-windows.zip"
tar_folder "$stage/linux" "$players" "$dist/$players-linux-x86_64.tar.gz"
zip_folder "$stage/windows" "$tools" "$dist/$tools-windows.zip"
tar_folder "$stage/linux" "$tools" "$dist/$tools-linux.tar.gz"

(cd "$dist" && sha256sum "${products[@]}" >SHA256SUMS)
cd "$root"
echo "== $dist"
(cd "$dist" && ls -l "${products[@]}" SHA256SUMS)
