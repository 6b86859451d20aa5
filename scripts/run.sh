#!/usr/bin/env bash
# Builds the installer and starts it, as a newcomer would try it: the program beside the sample
# "int" folder, and a fresh copy of the sample game folder where the program looks by default
# (~/.wine/drive_c/vorna/, the folder Wine shows as "c:\vorna\"). Needs a desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}"

build="${VORNA_RUN_BUILD:-build/run}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${VORNA_JOBS:-$(nproc)}" --target instalator vorna_sample
build="$(cd "$build" && pwd)"

# Never overwrite a folder that is not a copy of the sample: it may hold the real game.
marker=".vorna-sample"
game="$HOME/.wine/drive_c/vorna"
if [ -e "$game" ] && [ ! -e "$game/$marker" ]; then
    game="$build/sample-game"
    echo "$HOME/.wine/drive_c/vorna exists and is not the sample; it is left alone."
    echo "The sample game folder is $game: choose it with \"Zmenit cestu\"."
else
    echo "The sample game folder is $game (the default path)."
fi
rm -rf "$game"
mkdir -p "$game"
cp "$build"/sample/game/* "$game/"
touch "$game/$marker"
echo "After the installation, compare with the expected files: cmp $game/vorna.dat $build/sample/expected/vorna.dat"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: start ./scripts/run.sh from a desktop session." >&2
    exit 1
fi
# The folder chooser starts in the current folder: the one that holds the sample game folder.
cd "$(dirname "$game")"
exec "$build/bin/instalator"
