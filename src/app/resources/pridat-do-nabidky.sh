#!/bin/sh
# Adds the installer to the desktop's application menu: the desktop entry beside this script,
# with the full paths of the program and its icon in this folder, goes to the user's data folder
# ($XDG_DATA_HOME, by default ~/.local/share), the icon beside it. Run it again after moving
# the folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
icon="$data/icons/hicolor/256x256/apps/vorna-cestina.png"
entry="$data/applications/vorna-cestina.desktop"
mkdir -p "$(dirname "$icon")" "$(dirname "$entry")"
cp "$here/instalator.png" "$icon"

# Exec's program in double quotes, with \ " ` $ escaped by a backslash; then every backslash
# doubled, as the entry's strings are read (the same doubling for Icon).
exec_path=$(printf '%s' "$here/instalator" | sed 's/[\\"`$]/\\&/g; s/\\/\\\\/g')
icon_path=$(printf '%s' "$icon" | sed 's/\\/\\\\/g')
# In sed's replacement, & and | and the backslash stand for themselves only when escaped.
sed_escape() { printf '%s' "$1" | sed 's/[\\&|]/\\&/g'; }
sed -e "s|^Exec=.*|Exec=\"$(sed_escape "$exec_path")\"|" \
    -e "s|^Icon=.*|Icon=$(sed_escape "$icon_path")|" \
    -e "/^#/d" "$here/instalator.desktop" >"$entry.tmp"
mv "$entry.tmp" "$entry"
echo "Pridano do nabidky: $entry"
