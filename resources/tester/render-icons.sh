#!/bin/sh
# Renders the SVG sources into PNGs (Qt here has no SVG module): the two the program embeds,
# and the larger program icons the menus use once installed.
# Run after changing an SVG: resources/tester/render-icons.sh
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 32 -h 32 -o zolvadrop.png zolvadrop.svg
rsvg-convert -w 18 -h 18 -o newgame.png newgame.svg
for size in 16 48 64 128; do
  rsvg-convert -w $size -h $size -o "zolvadrop_$size.png" zolvadrop.svg
done
