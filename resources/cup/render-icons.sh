#!/bin/sh
# Renders the SVG sources into the PNGs that the program embeds (Qt here has no SVG module).
# Run after changing an SVG: resources/cup/render-icons.sh
set -eu
cd "$(dirname "$0")"
for name in bulb lamp_yellow lamp_red lamp_green book tick door sheet_lens window_table; do
  rsvg-convert -w 16 -h 16 -o "$name.png" "svg/$name.svg"
done
for size in 16 32 48 64 128; do
  rsvg-convert -w $size -h $size -o "people_$size.png" svg/people.svg
done
for size in 32 48; do
  rsvg-convert -w $size -h $size -o "window_table_$size.png" svg/window_table.svg
done
