#!/bin/sh
# Takes the picture of zolvacup for docs/images: under a virtual X server it loads a
# folder of fixture contestants through the menu and the folder picker, runs the
# tournament, and captures the whole screen with the windows where the program put them.
#   cup/tools/screenshot-xvfb.sh BUILD_DIR OUTPUT.png
# Needs xvfb-run, xdotool and ImageMagick's import.
set -eu
build=$(cd "$1" && pwd)
output=$2
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

folder=$(mktemp -d /tmp/zolvacup-shot-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$folder"' EXIT
fixture="$build/tests/support/zolva_fixture"
add() { cp "$fixture" "$folder/$1"; printf '%s' "$2" > "$folder/$1.author"; }
add left-1.exe "Ann Example"
add nofile-2.exe "Bob Sample"
add same-3.exe "Cid Tester"
add seq000111242424353535-4.exe "Dan Drawer"
add seq000111424242535353-5.exe "Eve Other"

"$build/cup/zolvacup" &
pid=$!
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
main=$(window "Zolvadrop Tournament")
sleep 1
xdotool windowfocus --sync "$main" key --clearmodifiers alt+m
sleep 0.5
xdotool key l
sleep 1.5
# The folder picker: type the folder, go into it, then choose it.
xdotool type --delay 20 "$folder/"
xdotool key Return
sleep 0.8
xdotool key Return
sleep 2
xdotool windowfocus --sync "$main" key --clearmodifiers alt+m
sleep 0.5
xdotool key s
sleep 4
# "Tournament finished!" is up; close it so the finished windows show.
xdotool key Return
sleep 0.5
sleep 1
# The windows stay where the program placed them on the 1024 x 768 screen.
import -window root "$output"
