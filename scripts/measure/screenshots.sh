#!/usr/bin/env bash
# Photographs the windows for the documents (docs/*.png) in a virtual X server of its own:
# the main window, the folder chooser, the translator's note, the window after the run, and the
# error box of a one-file installer cut short (made by vorna-int pack).
#
# usage: scripts/measure/screenshots.sh [build folder]
#        (default build/run, built by scripts/run.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
ensure_packages "${SCREENSHOT_PACKAGES[@]}"

build="$(cd "${1:-build/run}" && pwd)"
docs="$PWD/docs"
mkdir -p "$docs"
# A fixed folder, so that the path shown reads the same in every picture.
work=/tmp/vorna-screens
rm -rf "$work"
mkdir -p "$work"
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"

mkdir -p "$work/player/.wine/drive_c/vorna"
cp "$build"/sample/game/* "$work/player/.wine/drive_c/vorna/"
cd "$work/player/.wine/drive_c"
HOME="$work/player" QT_QPA_PLATFORM=xcb "$build/bin/instalator" >/dev/null 2>&1 &
app_pid=$!

window() { timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n1; }
press() {
    timeout 5 xdotool windowfocus --sync "$1"
    timeout 5 xdotool key "$2"
}
shoot() {
    sleep 0.5
    timeout 10 import -window "$1" "$docs/$2"
    echo "wrote docs/$2"
}

main=$(window '^Instalace')
shoot "$main" main-window.png

press "$main" Tab
press "$main" Tab
press "$main" space  # Zmenit cestu
chooser=$(window '^Najdi adresar$')
shoot "$chooser" folder-chooser.png
press "$chooser" Tab
press "$chooser" Tab
press "$chooser" Tab
press "$chooser" space  # Cancel

press "$main" Tab  # back to Start
press "$main" space
note=$(window '^Instalator cestiny do Tessmir:Vorna$')
shoot "$note" translator-note.png
press "$note" Return
sleep 1
shoot "$main" main-window-done.png

# A one-file installer whose download stopped a byte short.
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
"$build/bin/vorna-int" pack "$build/bin/int" --program "$build/bin/instalator" \
    -o "$work/cestina-vorna-linux" >/dev/null
head -c $(($(stat -c %s "$work/cestina-vorna-linux") - 1)) "$work/cestina-vorna-linux" \
    >"$work/damaged"
chmod +x "$work/damaged"
HOME="$work/player" QT_QPA_PLATFORM=xcb "$work/damaged" >/dev/null 2>&1 &
app_pid=$!
main=$(window '^Instalace')
press "$main" space
box=$(window '^Instalator cestiny do Tessmir:Vorna$')
shoot "$box" damaged-installer.png
