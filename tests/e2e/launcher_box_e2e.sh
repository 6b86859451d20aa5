#!/usr/bin/env bash
# The bundle's launcher on a desktop whose only box program is xmessage, on a screen 1024 pixels
# wide: its failure message (here that the file is damaged, naming it on a long path, as a
# launcher that carries nothing is) reaches the player whole. The box lies inside the screen,
# and is as tall as the message's lines, none longer than a line of the box; the lines together
# are the message that standard error carries; the screenshot of the screen (kept in the folder
# given, when one is) shows the box.
#
# usage: launcher_box_e2e.sh <vorna-launcher> [folder for the screenshot]
set -euo pipefail

launcher=$(realpath "$1")
shots=${2:-}
command -v xmessage >/dev/null || {
    echo "SKIP: xmessage is not installed (x11-utils)"
    exit 77
}

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# The launcher's PATH holds xmessage alone: no zenity, no kdialog.
mkdir -p "$work/bin"
ln -s "$(command -v xmessage)" "$work/bin/xmessage"
folder="$work/Stazene-soubory-ze-serveru-s-prekladem/hry-a-jejich-cestiny-pro-vsechny-dily"
folder="$folder/Tessmir-Vorna-cestina-posledni-verze"
mkdir -p "$folder"
cp "$launcher" "$folder/cestina-vorna-linux"
PATH="$work/bin" "$folder/cestina-vorna-linux" --version >"$work/out" 2>"$work/err" &
app_pid=$!
box=$(wait_window '^Instalator cestiny do Tessmir:Vorna$')
sleep 0.5  # drawn

shown=$(pgrep -P "$app_pid" -x xmessage) || fail "no xmessage under the launcher"
message=$(tr '\0' '\n' <"/proc/$shown/cmdline" | sed -n '5,$p')
lines=$(printf '%s\n' "$message" | wc -l)
longest=$(printf '%s\n' "$message" | awk '{ if (length > n) n = length } END { print n }')
[ "$longest" -le 80 ] || fail "a line of $longest characters"
[ "$lines" -ge 3 ] || fail "the message in $lines lines: not wrapped"
# Broken between words or, in a path, inside one: the same characters but for the breaks.
said=$(grep '^cestina-vorna-linux: ' "$work/err" | sed 's/^cestina-vorna-linux: //')
[ "$(printf '%s' "$message" | tr -d ' \n')" = "$(printf '%s' "$said" | tr -d ' ')" ] ||
    fail "the box's text is not standard error's message: $message"
case "$message" in
    *"stahnete jej znovu.") ;;
    *) fail "the message does not end with what to do: $message" ;;
esac

eval "$(xdotool getwindowgeometry --shell "$box")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
[ "$screen_width" -eq 1024 ] || fail "the screen is $screen_width pixels wide"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
    [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "the box (${WIDTH}x$HEIGHT at $X,$Y) is not inside the screen (${screen_width}x$screen_height)"
# Every line at least 10 pixels high, and the button below them.
[ "$HEIGHT" -ge $((lines * 10 + 20)) ] || fail "the box is $HEIGHT pixels high for $lines lines"

shot="$work/box.png"
import -window root "$shot"
[ -n "$shots" ] && mkdir -p "$shots" && cp "$shot" "$shots/launcher-xmessage-box.png"
# The text drawn inside the box, and nothing of it outside: dark pixels in the box's region.
dark=$(convert "$shot" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage -colorspace Gray -threshold 50% \
    -negate -format '%[fx:mean*w*h]' info:)
[ "${dark%.*}" -gt 1000 ] || fail "the screenshot shows no text in the box ($dark dark pixels)"

kill "$shown"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 127 ] || fail "the launcher ended with $status"
echo "PASS: the launcher's message in an xmessage box inside a 1024-pixel screen, $lines lines"
