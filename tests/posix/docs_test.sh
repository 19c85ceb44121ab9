#!/bin/sh
# Checks what the documents say. First the README: its length, 120 lines at most; its install
# table, a row for each platform of the platform table (scripts/platforms.sh) with its processor,
# tag and kinds of file, each kind with its bullet naming its files (tests/support.sh,
# install_table and readme_files), and no file named for one version, so that neither a new
# version nor another platform leaves it stale unseen. Then tests/README.md's table of the stages:
# every stage a run has, and no other, as tests/run.sh counts them, those tests/stages/required
# names and one for each platform (its row "each platform of `platforms`"). Then each figure
# README.md and
# CONTRIBUTING.md mark, <!-- figure NAME --> right before it on its line, against the figure NAME of
# tests/figures, and that they state no number with a unit unmarked; the manual page and the
# Windows zips' README.txt are made from tests/figures (cmake/figures.cmake), and their sources
# write no figure as a plain number. Then the figures of tests/figures against what the real
# scroller does: a sped-up run into a file with its writes traced (its bytes, frames, widest frame,
# the column its last frame leaves the cursor in, block size and exit status) and runs into a full
# disk and into a pipe without a reader, SIGPIPE ignored (their statuses); and the figures
# tests/figures works out from others (the show's length in seconds and in words, the narrowest
# console) against those. Last, the error lines the program writes, as README.md and the manual
# page give them. The documents' own checks come first, and fail within a second.
# Usage: docs_test.sh VERSION README CONTRIBUTING MANUAL_SOURCE WINDOWS_README_SOURCE TESTS_README
#        REQUIRED_STAGES MANUAL SCROLLER LIBFAKETIME STRACE
set -eu
version=$1 readme=$2 contributing=$3 manual_source=$4 windows_readme_source=$5 tests_readme=$6 required=$7
manual=$8 scroller=$9 libfaketime=${10} strace=${11}
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
export LC_ALL=C

# expect WHAT FOUND EXPECTED: FOUND must be EXPECTED.
expect() {
    [ "$2" = "$3" ] || fail "$1: $2, not $3 as tests/figures says"
    echo "ok: $1: $3"
}

# A README read in one sitting.
[ "$(wc -l <"$readme")" -le 120 ] || fail "README.md has $(wc -l <"$readme") lines, more than 120"
# Its install table is the platform table, row for row: a row that the platforms lack or give
# otherwise, or a platform without its row, fails naming the line to change and how.
platforms=$("$tests/../scripts/platforms.sh" | cut -d ' ' -f 1-4)
install_table "$readme" >"$scratch/table"
[ -s "$scratch/table" ] || fail "README.md has no install table headed | platform | \`<processor>\` | \`<tag>\` | files |"
# shellcheck disable=SC2016 # Markdown's backquotes
row() { printf '| `%s` | `%s` | `%s` | %s |' "$1" "$2" "$3" "$(echo "$4" | sed 's/,/, /g')"; }
seen=' '
while read -r line platform processor tag ships; do
    wanted=$(printf '%s\n' "$platforms" | awk -v platform="$platform" '$1 == platform')
    [ -n "$wanted" ] || fail "README.md, line $line: a row for $platform, which platforms does not name: remove the line"
    case $seen in *" $platform "*) fail "README.md, line $line: a second row for $platform: remove the line" ;; esac
    seen="$seen$platform "
    # shellcheck disable=SC2086 # its four words
    [ "$platform $processor $tag $ships" = "$wanted" ] ||
        fail "README.md, line $line: $(row "$platform" "$processor" "$tag" "$ships"), where platforms gives $(row $wanted): make it that"
done <"$scratch/table"
after=$(($(head -n 1 "$scratch/table" | cut -d ' ' -f 1) - 1)) # the rule under the table's header
while read -r platform processor tag ships; do
    line=$(awk -v platform="$platform" '$2 == platform { print $1 }' "$scratch/table")
    [ -n "$line" ] || fail "README.md's install table has no row for $platform: add $(row "$platform" "$processor" "$tag" "$ships") after line $after"
    after=$line
done <<EOF
$platforms
EOF
# Every kind of file a row names has its bullet; no file is named for one version.
readme_files "$readme" "$version" >/dev/null
fixed=$(grep -n -o 'scroller[-_][0-9][0-9A-Za-z._-]*[.]\(deb\|rpm\|tar[.]gz\|zip\|buildinfo\)' "$readme" | head -n 1) || true
[ -z "$fixed" ] || fail "README.md, line ${fixed%%:*}: ${fixed#*:}, a file of one version: name it as its bullet does, <version> for the version, or with a * there"
echo "ok: README.md: $(wc -l <"$readme") lines; its install table, a row for each of $(printf '%s\n' "$platforms" | wc -l) platforms as platforms gives it, and each kind of file named by a pattern"

# tests/README.md's table of the stages names each stage in backquotes in its first column, but for
# the row that stands for the platforms' stages, whose examples (but patterns, with a <) are
# platforms. A stage it names that a run lacks fails naming its line; a stage a run has and it
# lacks fails naming the stage.
awk '$0 == "| stage | what runs |" { on = 1; next }
     on == 1 { on = 2; next }
     on == 2 && !/^[|]/ { exit }
     on == 2 { row = $0; gsub(/\\[|]/, "/", row); split(row, cells, "|"); print NR, cells[2] }' "$tests_readme" >"$scratch/stage-rows"
[ -s "$scratch/stage-rows" ] || fail "tests/README.md has no table of the stages headed | stage | what runs |"
: >"$scratch/stages-named"
each_platform=''
# shellcheck disable=SC2016 # Markdown's backquotes
while read -r line cell; do
    names=$(printf '%s\n' "$cell" | grep -o '`[^`]*`' | tr -d '`') || true
    case $cell in
    'each platform of `platforms`'*)
        each_platform=$line
        for name in $(printf '%s\n' "$names" | grep -v '<' | grep -vx platforms); do
            printf '%s\n' "$platforms" | awk -v name="$name" '$1 == name { found = 1 } END { exit !found }' ||
                fail "tests/README.md, line $line: \`$name\`, which platforms does not name, where a platform is expected: remove it"
        done ;;
    *)
        [ -n "$names" ] || fail "tests/README.md, line $line: a row of the stages' table that names no stage in backquotes"
        printf '%s\n' "$names" | sed "s/^/$line /" >>"$scratch/stages-named" ;;
    esac
done <"$scratch/stage-rows"
stages=$(sed 's/#.*//' "$required" | tr -s '[:blank:]' '\n' | sed '/^$/d')
while read -r line name; do
    printf '%s\n' "$stages" | grep -qxF -- "$name" ||
        fail "tests/README.md, line $line: the stage $name, which tests/stages/required does not name: remove it from the table, or require it there"
done <"$scratch/stages-named"
for name in $stages; do
    awk -v name="$name" '$2 == name { found = 1 } END { exit !found }' "$scratch/stages-named" ||
        fail "tests/README.md's table of the stages has no stage $name, which tests/stages/required names: add its row"
done
[ -n "$each_platform" ] ||
    fail "tests/README.md's table of the stages has no row \"each platform of \`platforms\`\", for the stage each platform has: add it"
echo "ok: tests/README.md: its table of the stages names the $(printf '%s\n' "$stages" | wc -l) stages tests/stages/required names, and one for each platform (line $each_platform)"

# grouped DOCUMENT: every number DOCUMENT writes with commas has them every three digits.
grouped() {
    badly=$(grep -o '[0-9][0-9,]*,[0-9,]*[0-9]' "$1" | grep -v '^[0-9]\{1,3\}\(,[0-9]\{3\}\)*$' | head -n 1) || true
    [ -z "$badly" ] || fail "$(basename "$1") writes $badly, not grouped by three"
}
# marked DOCUMENT: each figure DOCUMENT marks is the one tests/figures names, a number (one of four
# digits or more with its thousands' commas), a text word for word; it marks one at least, and each
# mark is <!-- figure NAME --> exactly (one in backquotes is prose about marks), right before its
# figure on the same line (or a backquote and at most a few characters before it, as in
# `Sleep(100)`), so that no mark ends a line a reader reads on.
marked() {
    grouped "$1"
    malformed=$(tr '\n' ' ' <"$1" | grep -o '`\{0,1\}<!--[[:space:]]*figure[^>]*>' | grep -v '^`\|^<!-- figure [a-z0-9_]* -->$' | head -n 1) || true
    [ -z "$malformed" ] || fail "$(basename "$1") has a mark \"$malformed\", not <!-- figure NAME -->"
    apart=$(grep -n -o '<!-- figure [a-z0-9_]* -->\([[:space:]].*\)\{0,1\}$' "$1" | head -n 1) || true
    [ -z "$apart" ] || fail "$(basename "$1"), line ${apart%%:*}: the mark $(echo "${apart#*:}" | cut -d '>' -f 1)> is not right before its figure: write the figure just after it, on its line"
    grep -n -o '<!-- figure [a-z0-9_]* -->[^<]*' "$1" | sed 's/^\([0-9]*\):<!-- figure \([a-z0-9_]*\) -->`\{0,1\}/\1 \2 /' >"$scratch/marked"
    [ -s "$scratch/marked" ] || fail "$(basename "$1") marks no figure"
    while read -r line name stated; do
        grep -q "^$name=" "$tests/figures" || fail "$(basename "$1"), line $line: marks $name, which tests/figures does not give"
        expected=$(sed -n "s/^$name=//p" "$tests/figures" | sed 's/^"\(.*\)"$/\1/') # a text is quoted for the shell
        case $expected in
        *[!0-9.]*) stated=$(printf '%s' "$stated" | cut -c "1-${#expected}") ;; # a text
        *)
            stated=$(printf '%s' "$stated" | grep -o '^[^0-9]\{0,8\}[0-9][0-9,.]*' | sed 's/^[^0-9]*//; s/[.,]$//')
            ! printf '%s' "$stated" | grep -q '^[0-9]\{4,\}' ||
                fail "$(basename "$1"), line $line: writes $stated for $name without its thousands' commas, expected them every three digits"
            stated=$(printf '%s' "$stated" | tr -d ,) ;;
        esac
        [ "$stated" = "$expected" ] || fail "$(basename "$1"), line $line: says $stated for $name, not $expected"
    done <"$scratch/marked"
    echo "ok: $(basename "$1"): $(wc -l <"$scratch/marked") figures, each as tests/figures gives it, right after its mark"
}
marked "$readme"
marked "$contributing"

# A number (grep -E), not part of a word or of another number, and one with a unit of time, of
# size, of the text or of the screen, where a figure of the program would be.
number='(^|[^A-Za-z0-9_.,])[0-9]+([.,][0-9]+)*'
unit=' ?(ms|s|us|seconds?|minutes?|bytes?|characters?|columns?|steps?|frames?|blocks?|writes?|lines?|[KMG]i?B)\b'
# phrases PATTERN: the phrases of standard input, read as one line, that PATTERN matches, one a line.
phrases() {
    tr '\n' ' ' | grep -oE "$1" | sed 's/^[^0-9A-Za-z]//'
}
# pinned_as PHRASE: the names tests/figures pins the number in PHRASE as, or nothing.
pinned_as() {
    awk -F = -v n="$(printf '%s' "$1" | grep -oE '[0-9]+([.,][0-9]+)*' | tr -d ,)" \
        '/^[a-z0-9_]+=/ && $2 == n { printf "%s%s", names, $1; names = " or " }' "$tests/figures"
}
# unmarked DOCUMENT: DOCUMENT states a number with a unit only as a figure it marks, or in what a
# measurement reports on the day it ran: from its date (2026-12-14) to the end of its paragraph, and
# of the table the paragraph introduces when it ends in a colon.
unmarked() {
    awk '/^[[:space:]]*$/ { if (!goes_on) dated = 0; goes_on = 0; print; next }
         dated { goes_on = /:[[:space:]]*$/; next }
         match($0, /[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]/) { print substr($0, 1, RSTART - 1); dated = 1; goes_on = /:[[:space:]]*$/; next }
         { print }' "$1" |
        sed 's/<!-- figure [a-z0-9_]* --> *`\{0,1\}[^0-9<]\{0,8\}[0-9][0-9,.]*//g' |
        phrases "(^|[^A-Za-z0-9_])columns? [0-9]+|$number$unit" >"$scratch/unmarked"
    while read -r phrase; do
        names=$(pinned_as "$phrase")
        [ -z "$names" ] || fail "$(basename "$1") says \"$phrase\" unmarked, which tests/figures pins as $names: it should mark it, <!-- figure ${names%% *} --> right before the number"
        fail "$(basename "$1") says \"$phrase\" unmarked: it should be a figure pinned in tests/figures and marked <!-- figure NAME --> right before it, or a measurement after its date"
    done <"$scratch/unmarked"
    echo "ok: $(basename "$1"): no number with a unit but the figures it marks and the dated measurements"
}
unmarked "$readme"
unmarked "$contributing"
# made SOURCE: SOURCE, of a document made from tests/figures, writes its figures as @figure_NAME@
# only: no number there is one of tests/figures, and none has a unit. The manual's section in its
# header and the numbers of numbered steps are no figures.
made() {
    sed 's/@[A-Za-z_][A-Za-z0-9_]*@/ /g; /^[.]TH /d; s/^ *[0-9]\{1,\}[.] //' "$1" |
        phrases "(^|[^A-Za-z0-9_])columns? [0-9]+|$number($unit)?" >"$scratch/plain"
    while read -r phrase; do
        names=$(pinned_as "$phrase")
        [ -z "$names" ] || fail "$(basename "$1") says \"$phrase\", which tests/figures pins as $names: it should say @figure_${names%% *}@ there"
        case $phrase in
        *[!0-9.,]*) fail "$(basename "$1") says \"$phrase\", not made from tests/figures: it should say @figure_NAME@ there, with NAME's line in tests/figures" ;;
        esac
    done <"$scratch/plain"
    echo "ok: $(basename "$1"): every figure made from tests/figures"
}
made "$manual_source"
made "$windows_readme_source"
# The manual page, made from tests/figures, names none it lacks and groups its numbers by three.
! grep -q '@figure_' "$manual" || fail "the manual page has $(grep -o '@figure_[a-z0-9_]*' "$manual" | head -n 1) left in it"
grouped "$manual"
echo "ok: the manual page: no figure left unmade, its numbers grouped by three"

# strace passes the speed-up on to the scroller alone, whose architecture may not be its own.
done_status=0
ends_within "$hang_s" "the scroller under strace" "$strace" -qq -e trace=write -e signal=none -o "$scratch/trace" \
    -E LD_PRELOAD="$libfaketime" -E FAKETIME="+0 x$speedup" "$scroller" >"$scratch/out" || done_status=$?
sed -n 's/^write(1, .* = \([0-9]*\)$/\1/p' "$scratch/trace" >"$scratch/writes"
expect "the bytes of a whole run" "$(wc -c <"$scratch/out")" "$bytes"
expect "its frames, one a character" "$(tr -cd '\r' <"$scratch/out" | wc -c)" "$characters"
expect "its widest frame, the window" "$(tr '\r' '\n' <"$scratch/out" | awk 'length > widest { widest = length } END { print widest + 0 }')" "$window"
expect "the column after its last frame, where the cursor ends" "$(tr '\r' '\n' <"$scratch/out" | tail -n 1 | awk '{ print length + 1 }')" "$end_column"
expect "the size of its writes but the last" "$(sed '$d' "$scratch/writes" | sort -u)" "$block"
expect "its exit status" "$done_status" "$exit_written"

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
expect "the exit status into a full disk" "$full_status" "$exit_failed"
expect "the exit status into a closed pipe" "$pipe_status" "$exit_failed"

# The figures worked out from others: the show's length, in seconds and in words (its whole and
# half minutes, spelled out, and "a little over" them unless it is exactly that), and the narrowest
# console.
expect "the show's length in seconds, from the characters and the pause" "$(awk "BEGIN { print $characters * $pause_ms / 1000 }")" "$show_s"
numbers='one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty'
halves=$((characters * pause_ms / 30000))
whole=$((halves / 2))
if [ "$whole" -lt 1 ] || [ "$whole" -gt 20 ]; then fail "no words here for a show of $show_s s"; fi
in_words=$(echo "$numbers" | cut -d ' ' -f "$whole")
if [ $((halves % 2)) -eq 1 ]; then
    in_words="$in_words and a half minutes"
elif [ "$whole" -eq 1 ]; then
    in_words="$in_words minute"
else
    in_words="$in_words minutes"
fi
[ $((halves * 30000)) -eq $((characters * pause_ms)) ] || in_words="a little over $in_words"
expect "the show's length in words, from the characters and the pause" "$in_words" "$show_words"
expect "the narrowest console, one column more than the window" "$((window + 1))" "$narrowest_console"

# says DOCUMENT LINE: DOCUMENT holds LINE, as the program writes it (which must have written one).
says() {
    [ -n "$2" ] || fail "the program wrote no line for $(basename "$1") to say"
    tr '\n' ' ' <"$1" | grep -qF "$2" || fail "$(basename "$1") does not say \"$2\""
    echo "ok: $(basename "$1"): \"$2\""
}
for document in "$readme" "$manual"; do
    says "$document" "$(cat "$scratch/full")"
    says "$document" "$(cat "$scratch/pipe")"
done

