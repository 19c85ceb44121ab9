#!/bin/sh
# Checks the figures the manual page states against what the real scroller does, run into a file
# with its clock sped up and its writes traced: the bytes in all, the characters of the text and the
# steps (one frame, begun by a carriage return, for each), the window's width and the terminal's it
# needs, and the blocks the output goes out in (every write but the last).
# Usage: manual_test.sh MANUAL SCROLLER LIBFAKETIME STRACE
set -eu
manual=$1 scroller=$2 libfaketime=$3 strace=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export LC_ALL=C

"$strace" -qq -e trace=write -e signal=none -o "$scratch/trace" \
    -E LD_PRELOAD="$libfaketime" -E FAKETIME='+0 x1000' "$scroller" >"$scratch/out"
bytes=$(wc -c <"$scratch/out")
frames=$(tr -cd '\r' <"$scratch/out" | wc -c)
widest=$(tr '\r' '\n' <"$scratch/out" | awk 'length > widest { widest = length } END { print widest + 0 }')
sed -n 's/^write(1, .* = \([0-9]*\)$/\1/p' "$scratch/trace" >"$scratch/writes"
blocks=$(sed '$d' "$scratch/writes" | sort -u)
echo "The program wrote $bytes bytes, $frames frames, the widest $widest wide, in $(wc -l <"$scratch/writes") writes"

# The manual's text on one line, so that a phrase broken over two lines is found too.
text=$(tr '\n' ' ' <"$manual")
# check WHAT PHRASE ACTUAL: the number the manual gives in PHRASE, where \(N\) stands, must be ACTUAL.
check() {
    stated=$(printf '%s\n' " $text" | sed -n "s/.*[^0-9,]$2.*/\1/p" | tr -d ,)
    [ -n "$stated" ] || fail "the manual does not say \"$2\" ($1)"
    [ "$stated" = "$3" ] || fail "the manual says $stated for $1, the program shows $3"
    echo "ok: $1, $stated"
}
N='\([0-9][0-9,]*\)'
check "the bytes in all" "$N bytes in all" "$bytes"
check "the characters of the text" "The text has $N characters" "$frames"
check "the steps of a run" "takes $N steps" "$frames"
check "the window's width" "window $N characters wide" "$widest"
check "the terminal's width" "wider than $N columns" "$widest"
check "the block size" "in blocks of $N bytes" "$blocks"
