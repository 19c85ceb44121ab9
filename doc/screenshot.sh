#!/usr/bin/env bash
# Renders doc/scroller.png, the picture in the README, from the real program: it runs the release
# build in a tmux pane, sped up twentyfold to reach the middle of a passage, reads the screen
# and draws it, cursor included, with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing-packages.sh cmake g++ faketime tmux imagemagick fonts-dejavu-core
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
libfaketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')

columns=90 rows=4
tmux=(tmux -L "scroller-screenshot-$$" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null || true' EXIT
"${tmux[@]}" new-session -d -x "$columns" -y "$rows" sh -c \
    'printf "~/scroller\$ build/release/scroller\n"; FAKETIME="+0 x20" LD_PRELOAD="$1" build/release/scroller; sleep 60' \
    sh "$libfaketime"
sleep 7.5
mapfile -t lines < <("${tmux[@]}" capture-pane -p)
IFS=, read -r cursor_x cursor_y < <("${tmux[@]}" display-message -p '#{cursor_x},#{cursor_y}')

# One cell of DejaVu Sans Mono at 15 points is 9 by 18 pixels (with the line spacing below).
cell_width=9 cell_height=18 margin=12
draw=(-fill '#3a7' -draw "rectangle $((margin + cursor_x * cell_width)),$((margin + cursor_y * cell_height + 2)) \
$((margin + (cursor_x + 1) * cell_width - 1)),$((margin + (cursor_y + 1) * cell_height))" -fill '#ddd')
for row in "${!lines[@]}"; do
    # ImageMagick drops leading spaces, so the text starts where they end.
    text=${lines[row]#"${lines[row]%%[! ]*}"}
    indent=$((${#lines[row]} - ${#text}))
    draw+=(-annotate "+$((margin + indent * cell_width))+$((margin + (row + 1) * cell_height - 4))" "$text")
done
convert -size "$((2 * margin + columns * cell_width))x$((2 * margin + rows * cell_height))" xc:'#1d1f21' \
    -font DejaVu-Sans-Mono -pointsize 15 "${draw[@]}" doc/scroller.png
echo "doc/scroller.png: line $((cursor_y + 1)) reads: ${lines[cursor_y]}"
