#!/bin/sh
# Checks what README.md, the manual page and the Windows zips' README.txt state against what the
# real scroller does and against tests/figures: the bytes, characters, steps, widths and blocks
# against a sped-up run into a file with its writes traced; its exit statuses and error lines
# against runs into a full disk and into a pipe without a reader (SIGPIPE ignored); the pace, the
# show's length and the C library version against the figures, and so the show's length in words;
# the release's file names in the README against the version; and the README's length, 140 lines at
# most.
# Usage: docs_test.sh VERSION README MANUAL WINDOWS_README SCROLLER LIBFAKETIME STRACE
set -eu
version=$1 readme=$2 manual=$3 windows_readme=$4 scroller=$5 libfaketime=$6 strace=$7
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
export LC_ALL=C

done_status=0
# strace passes the speed-up on to the scroller alone, whose architecture may not be its own.
ends_within 20 "the scroller under strace" "$strace" -qq -e trace=write -e signal=none -o "$scratch/trace" \
    -E LD_PRELOAD="$libfaketime" -E FAKETIME="+0 x$speedup" "$scroller" >"$scratch/out" || done_status=$?
bytes_written=$(wc -c <"$scratch/out")
frames=$(tr -cd '\r' <"$scratch/out" | wc -c)
widest=$(tr '\r' '\n' <"$scratch/out" | awk 'length > widest { widest = length } END { print widest + 0 }')
sed -n 's/^write(1, .* = \([0-9]*\)$/\1/p' "$scratch/trace" >"$scratch/writes"
blocks=$(sed '$d' "$scratch/writes" | sort -u)
echo "The program exited with $done_status and wrote $bytes_written bytes, $frames frames, the widest $widest wide, in $(wc -l <"$scratch/writes") writes"

# Into a full disk, and into a pipe whose reader has gone with SIGPIPE ignored: a named pipe that
# `true` opens, which the scroller's open waits for, and closes.
full_status=0
sped_up "the scroller into /dev/full" "$libfaketime" "$scroller" >/dev/full 2>"$scratch/full" || full_status=$?
mkfifo "$scratch/fifo"
true <"$scratch/fifo" &
pipe_status=0
trap '' PIPE # for the scroller, which inherits it
sped_up "the scroller into a closed pipe" "$libfaketime" "$scroller" >"$scratch/fifo" 2>"$scratch/pipe" || pipe_status=$?
trap - PIPE
full_line=$(cat "$scratch/full") pipe_line=$(cat "$scratch/pipe")
echo "Into /dev/full: status $full_status, \"$full_line\"; into a closed pipe: status $pipe_status, \"$pipe_line\""

# check DOCUMENT WHAT PHRASES EXPECTED: every number DOCUMENT gives where one of PHRASES (joined by
# \|, each with one number, at $N) has it must be EXPECTED, and it gives one at least. Each document
# is read as one line, so that a phrase broken over two lines is found too; thousands may have commas.
N='\([0-9][0-9,.]*[0-9]\|[0-9]\)'
check() {
    stated=$(tr '\n' ' ' <"$1" | grep -o "[^0-9,.]\($3\)" | grep -o "$N" | tr -d , | sort -u)
    [ -n "$stated" ] || fail "$(basename "$1") does not say \"$3\" ($2)"
    [ "$stated" = "$4" ] || fail "$(basename "$1") says $(echo "$stated" | tr '\n' ' ')for $2, not $4"
    echo "ok: $(basename "$1"): $2, $4"
}
# says DOCUMENT LINE: DOCUMENT holds LINE, as the program writes it (which must have written one).
says() {
    [ -n "$2" ] || fail "the program wrote no line for $(basename "$1") to say"
    tr '\n' ' ' <"$1" | grep -qF "$2" || fail "$(basename "$1") does not say \"$2\""
    echo "ok: $(basename "$1"): \"$2\""
}
show=$(awk "BEGIN { print $characters * $pause_ms / 1000 }")
# The show's length in words: the whole and half minutes below it, spelled out, and "a little over"
# them unless it is exactly that.
numbers='one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty'
halves=$((characters * pause_ms / 30000))
whole=$((halves / 2))
if [ "$whole" -lt 1 ] || [ "$whole" -gt 20 ]; then fail "no words here for a show of $show s"; fi
in_words=$(echo "$numbers" | cut -d ' ' -f "$whole")
if [ $((halves % 2)) -eq 1 ]; then
    in_words="$in_words and a half minutes"
elif [ "$whole" -eq 1 ]; then
    in_words="$in_words minute"
else
    in_words="$in_words minutes"
fi
[ $((halves * 30000)) -eq $((characters * pause_ms)) ] || in_words="a little over $in_words"
# says_length DOCUMENT: every length in minutes DOCUMENT gives, in words or figures, is the show's in
# words, and it gives one.
says_length() {
    stated=$(tr '\n' ' ' <"$1" | tr -s ' ' |
        grep -io "\(a little over \)\?\<\($(echo "$numbers" | sed 's/ /\\|/g')\|[0-9][0-9.,]*\)\( and a half\)\?[ -]minutes\?" |
        tr '[:upper:]' '[:lower:]' | sort -u)
    [ -n "$stated" ] || fail "$(basename "$1") does not say how long the show lasts in words ($in_words)"
    [ "$stated" = "$in_words" ] || fail "$(basename "$1") says the show lasts $(echo "$stated" | paste -s -d ';' -), not $in_words"
    echo "ok: $(basename "$1"): the show lasts $in_words"
}

for document in "$readme" "$manual"; do
    check "$document" "the bytes in all" "$N bytes in all\|$N in all" "$bytes_written"
    check "$document" "the block size" "blocks of $N" "$blocks"
    check "$document" "the characters of the text" "[Tt]he text [a-z]* $N characters" "$frames"
    check "$document" "the steps of a run" "takes $N steps" "$frames"
    check "$document" "the window's width" "window $N characters wide" "$widest"
    check "$document" "the terminal's width" "wider than $N columns" "$widest"
    check "$document" "the pace" "[Ee]very $N ms\|steps of $N ms\|pause of $N ms\|exactly $N ms" "$pause_ms"
    check "$document" "the status of a whole run" "\`$N\` when every frame\|.B $N Every frame" "$done_status"
    check "$document" "the status of a failed write" "\`$N\` when some output\|.B $N Some output" "$full_status"
    says "$document" "$full_line"
    says "$document" "$pipe_line"
done
check "$manual" "the status into a closed pipe" "and status $N" "$pipe_status"
check "$readme" "the narrowest console" "at least $N columns wide" "$((widest + 1))"
check "$readme" "the release's version" "for version $N" "$version"
check "$readme" "the show's length" "lasts $N s" "$show"
for document in "$readme" "$manual" "$windows_readme"; do
    says_length "$document"
done
check "$readme" "the pause on older Windows" "Sleep($N)" "$pause_ms"
check "$readme" "the C library the packages need" "C library $N or later" "$glibc"
check "$windows_readme" "the window's width" "window $N characters wide" "$widest"
check "$windows_readme" "the pace" "[Ee]very $N ms" "$pause_ms"
# The room the test command checks for, as CONTRIBUTING.md states it.
check "$tests/../CONTRIBUTING.md" "the build root's room" "$N GB for the build root" "$((room_root_mb / 1000))"
check "$tests/../CONTRIBUTING.md" "a clone's room" "$N GB in the clone" "$((room_clone_mb / 1000))"
# What the packages say of themselves, and the release's entry in the changelog.
check "$tests/../cmake/packaging.cmake" "the pace in the packages' description" "[Ee]very $N ms" "$pause_ms"
check "$tests/../doc/changelog" "the pace" "[Ee]very $N ms" "$pause_ms"
# A README read in one sitting.
[ "$(wc -l <"$readme")" -le 140 ] || fail "README.md has $(wc -l <"$readme") lines, more than 140"
check "$windows_readme" "the narrowest console" "at least $N columns wide" "$((widest + 1))"
# The release's files the README's table names (scripts/release.sh makes them; tests/reproducible.sh
# checks that it makes exactly these) carry this version.
names=$(grep -o 'scroller[-_][0-9][0-9A-Za-z._<>-]*[.]\(deb\|rpm\|tar[.]gz\|zip\|buildinfo\)' "$readme" | sort -u)
for kind in '_.*[.]deb' '-.*-1[.].*[.]rpm' '-.*-linux-.*[.]tar[.]gz' '-.*[.]zip' '-[0-9.]*[.]tar[.]gz' '-[0-9.]*[.]buildinfo'; do
    echo "$names" | grep -q "^scroller$kind\$" || fail "the README names no scroller$kind, only $names"
done
for name in $names; do
    case $name in
    scroller_"$version"_*.deb | scroller-"$version"-* | scroller-"$version".tar.gz | scroller-"$version".buildinfo) ;;
    *) fail "the README names $name, not of version $version" ;;
    esac
done
echo "ok: README.md: the release's files, all of version $version"
