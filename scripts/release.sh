#!/usr/bin/env bash
# Makes the archives that translators ship:
#   dist/vorna-cestina-<version>-windows.zip           instalator.exe beside the int folder
#   dist/vorna-cestina-<version>-linux-x86_64.tar.gz   the Qt build's instalator beside the same,
#                                                      with its desktop entry (instalator.desktop),
#                                                      its icon (instalator.png) and
#                                                      pridat-do-nabidky.sh, which puts the entry
#                                                      in the desktop's menu
# Each also carries the translators' tool (vorna-int.exe, vorna-int) beside the installer.
#
#   scripts/release.sh [INT_FOLDER]
#
# INT_FOLDER holds the four files the installer reads (vorna.int, vornam.int, qorgen.int,
# sound.int); by default the sample that the Linux build makes. Builds both programs first, in
# build-release/ (installing the Debian packages they need when missing); DIST=folder puts the
# archives elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

root=$(pwd)
dist=$(realpath -m "${DIST:-dist}")
linux_build=build-release/linux
windows_build=build-release/windows
jobs=$(nproc)
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" zip
echo "== Linux build ($linux_build)"
cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON \
    -DVORNA_BUILD_TESTS=OFF
cmake --build "$linux_build" -j "$jobs"
echo "== Windows build ($windows_build)"
./scripts/build-windows.sh "$windows_build"

int_folder=$(realpath "${1:-$linux_build/bin/int}")
for name in vorna.int vornam.int qorgen.int sound.int; do
    if [ ! -f "$int_folder/$name" ]; then
        echo "release.sh: $int_folder has no $name" >&2
        exit 1
    fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist" "$stage/windows/int" "$stage/linux/int"
cp "$int_folder"/{vorna.int,vornam.int,qorgen.int,sound.int} "$stage/windows/int/"
cp "$int_folder"/{vorna.int,vornam.int,qorgen.int,sound.int} "$stage/linux/int/"
# The list of checksums vorna-int make writes goes with its files: the installer checks them.
if [ -f "$int_folder/kontrola.sha256" ]; then
    cp "$int_folder/kontrola.sha256" "$stage/windows/int/"
    cp "$int_folder/kontrola.sha256" "$stage/linux/int/"
fi
cp "$windows_build/bin/instalator.exe" "$windows_build/bin/vorna-int.exe" "$stage/windows/"
cp "$linux_build/bin/instalator" "$linux_build/bin/vorna-int" "$linux_build/bin/instalator.png" "$stage/linux/"
cp src/app/resources/instalator.desktop src/app/resources/pridat-do-nabidky.sh "$stage/linux/"

windows_zip="$dist/vorna-cestina-$version-windows.zip"
linux_tar="$dist/vorna-cestina-$version-linux-x86_64.tar.gz"
rm -f "$windows_zip" "$linux_tar"
(cd "$stage/windows" && zip -q -X -r "$windows_zip" instalator.exe vorna-int.exe int)
tar -C "$stage/linux" --owner=0 --group=0 -czf "$linux_tar" instalator vorna-int instalator.png \
    instalator.desktop pridat-do-nabidky.sh int
cd "$root"
echo "== archives"
ls -l "$windows_zip" "$linux_tar"
