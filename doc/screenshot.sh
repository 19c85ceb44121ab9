#!/usr/bin/env bash
# Makes doc/scroller.gif, the picture in the README, from the real program: it runs the release
# build at its real pace in a tmux pane, watches the screen for four seconds while the first
# writer's words pass, and draws each screen it saw, cursor included, with ImageMagick. Each picture
# stays up for the time the screens took on average, so the picture moves at the program's own pace
# without the jitter of when each screen happened to be read.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing-packages.sh cmake g++ tmux imagemagick fonts-dejavu-core
cmake --preset program >/dev/null
cmake --build --preset program >/dev/null

columns=90 rows=4 start_s=25 watch_s=4
scratch=$(mktemp -d)
tmux=(tmux -L "scroller-screenshot-$$" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
"${tmux[@]}" new-session -d -x "$columns" -y "$rows" \
    'printf "~/scroller\$ build/program/scroller\n"; build/program/scroller; sleep 60'
sleep "$start_s"

# Every distinct screen, with the cursor's place as its last line and the time it appeared.
screens=0 previous=
end=$(($(date +%s%N) + watch_s * 1000000000))
while (($(date +%s%N) < end)); do
    screen=$("${tmux[@]}" capture-pane -p \; display-message -p '#{cursor_x},#{cursor_y}')
    if [[ $screen != "$previous" ]]; then
        printf '%s\n' "$screen" >"$scratch/$screens.screen"
        date +%s%N >"$scratch/$screens.time"
        previous=$screen screens=$((screens + 1))
    fi
done

# The first screen was already up when the watch began, so the times run from the second.
first=$(cat "$scratch/1.time") last=$(cat "$scratch/$((screens - 1)).time")
delay=$((((last - first) / (screens - 2) + 5000000) / 10000000)) # in hundredths of a second

# One cell of DejaVu Sans Mono at 15 points is 9 by 18 pixels (with the line spacing below).
cell_width=9 cell_height=18 margin=12
frames=()
for ((screen = 0; screen < screens; screen++)); do
    mapfile -t lines <"$scratch/$screen.screen"
    IFS=, read -r cursor_x cursor_y <<<"${lines[-1]}"
    unset 'lines[-1]'
    draw=(-fill '#3a7' -draw "rectangle $((margin + cursor_x * cell_width)),$((margin + cursor_y * cell_height + 2)) \
$((margin + (cursor_x + 1) * cell_width - 1)),$((margin + (cursor_y + 1) * cell_height))" -fill '#ddd')
    for row in "${!lines[@]}"; do
        # ImageMagick drops leading spaces, so the text starts where they end.
        text=${lines[row]#"${lines[row]%%[! ]*}"}
        indent=$((${#lines[row]} - ${#text}))
        draw+=(-annotate "+$((margin + indent * cell_width))+$((margin + (row + 1) * cell_height - 4))" "$text")
    done
    convert -size "$((2 * margin + columns * cell_width))x$((2 * margin + rows * cell_height))" xc:'#1d1f21' \
        -font DejaVu-Sans-Mono -pointsize 15 "${draw[@]}" "$scratch/$screen.png"
    frames+=("$scratch/$screen.png")
done
convert -loop 0 -delay "$delay" "${frames[@]}" -layers Optimize doc/scroller.gif
echo "doc/scroller.gif: ${#frames[@]} screens, $((delay * 10)) ms each, $(stat -c %s doc/scroller.gif) bytes"
