#!/bin/sh
# What every script relies on to say why it failed: the hang guard, which stops a command that
# outlives it within seconds and fails with one line naming it, while a command that ends in time
# keeps its own status; the check of a check on a bad input (refuses); the line a bash script
# leaves when a command fails unchecked; the line of a failed command's output that says why
# (scripts/why.awk); a path as the user finds it; a document's sh block, as .ci/run reads it.
# Usage: support_test.sh
set -eu
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

# The hang guard, each case: what the command is, the seconds it is given, the command (run by sh),
# its status and line expected through the guard, and the seconds it may take at most. A command
# deaf to TERM is killed the grace later; one that leaves a child holding the test's own output
# (descriptor 9) behind does not hold its caller. A hang given 1 s ends within 4: the 1 s, the
# 2 s grace, and 1 s to spare.
hangs=$(cat <<CASES
a sleeper|1|sleep 30|1/FAIL: a sleeper did not end within 1 s: it hung|4
a sleeper deaf to TERM|1|trap "" TERM; sleep 30|1/FAIL: a sleeper deaf to TERM did not end within 1 s: it hung|4
a quick command|10|exit 3|3/|2
a command leaving a child behind|10|sleep 5 >/dev/null 2>&1 &|0/|2
CASES
)
ran=0
while IFS='|' read -r what seconds command expected most <&3; do
    started=$(date +%s%N)
    status=0
    said=$( (ends_within "$seconds" "$what" sh -c "$command") 9>&1 2>/dev/null) || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$status/$said" = "$expected" ] ||
        fail "the hang guard on $what ended \"$status/$said\", not \"$expected\""
    [ "$took" -le $((most * 1000)) ] || fail "the hang guard on $what took $took ms, more than $most s"
    echo "ok: the hang guard on $what: \"$status/$said\" in $took ms"
    ran=$((ran + 1))
done 3<<CASES
$hangs
CASES
all_ran "the hang guard" "$hangs" "$ran"
echo "ok: the hang guard stops a hang within seconds, kills one deaf to TERM, names it, and passes on the status of a command that ends"

# A check of a check (refuses), each case: what the check is, the check (run by sh, its FAIL line on
# descriptor 9, as fail writes it), the line it must fail with, and how refuses then ends: its status
# and line. It passes only a check that fails with a line beginning FAIL: and that line.
checks=$(cat <<'CASES'
a check failing with that line|echo "FAIL: the pause is 200 ms" >&9; exit 1|the pause is|0/ok: the check of a check failing with that line fails: the pause is
a check that passes|exit 0|the pause is|1/FAIL: the check of a check that passes passed it, where it must fail saying "the pause is"
a check failing with another line|echo "FAIL: the text is wrong" >&9; exit 1|the pause is|1/FAIL: the check of a check failing with another line failed saying "FAIL: the text is wrong", not "FAIL: the pause is"
a check with that line mid-way|echo "FAIL: the text is wrong, not FAIL: the pause is" >&9; exit 1|the pause is|1/FAIL: the check of a check with that line mid-way failed saying "FAIL: the text is wrong, not FAIL: the pause is", not "FAIL: the pause is"
CASES
)
ran=0
while IFS='|' read -r what command expected ended <&3; do
    status=0
    said=$( (refuses "$what" "$expected" sh -c "$command") 9>&1 2>&1) || status=$?
    [ "$status/$said" = "$ended" ] || fail "refuses on $what ended \"$status/$said\", not \"$ended\""
    ran=$((ran + 1))
done 3<<CASES
$checks
CASES
all_ran "refuses" "$checks" "$ran"
echo "ok: refuses passes a check that fails with its line, and fails one that passes or fails with another"

# The line a bash script that sources this support leaves when a command fails unchecked: the
# command, its line and its status; none for a failure its subshell makes and its caller checks.
cat >"$scratch/fails.sh" <<SCRIPT
set -euo pipefail
tests=$tests
. "\$tests/support.sh"
mapfile -t none < <(false)
x=\$(false) || true
false
SCRIPT
status=0
said=$(bash "$scratch/fails.sh" 2>&1) || status=$?
# shellcheck disable=SC2016 # the backquotes are the line's own
[ "$status/$said" = '1/FAIL: '"$scratch"'/fails.sh: line 6: `false` failed with status 1' ] ||
    fail "a bash script whose command fails unchecked ends with status $status, saying \"$said\""
echo "ok: a command that fails unchecked in a bash script is named, with its line and status, alone"

# The one line that says why a command failed, from what it said (scripts/why.awk): a full disk
# first, then a compiler's or a static check's error, then the first failing test's FAIL line or
# CTest's reason for it, then the first error line, then the first test CTest lists as failed;
# never a warning, a passing check's line, nor CTest's own lines. Each case: what it said, on
# lines split by |, and the line expected.
whys=$(cat <<'CASES'
an error%make: foo|gcc: error: no input files|make: failed%gcc: error: no input files
CMake's error and the line after it%-- ok|CMake Error at CMakeLists.txt:3:|  Unknown CMake command "x".%CMake Error at CMakeLists.txt:3: Unknown CMake command "x".
a full disk after an error%dpkg: error processing archive x|tar: y: Cannot write: No space left on device%the disk is full: tar: y: Cannot write: No space left on device
a test that expects the program's own error line, no full disk%expected: scroller: write error: No space left on device|FAIL: the pause%expected: scroller: write error: No space left on device
a static check's line before make's%make: error in a|/src/a.cpp:171:17: style: The if condition is the same [duplicateCondition]|gmake[2]: *** [a.o] Error 1%/src/a.cpp:171:17: style: The if condition is the same [duplicateCondition]
a compiler's warning before its error%/src/a.cpp:3:5: warning: 'error' is unused|make: *** [a.o] Error 1%make: *** [a.o] Error 1
a warning that names an error%CMake Warning: the error log is off|FAIL: the pause%FAIL: the pause
CTest's lines of tests named for errors, then a test's FAIL line%    Start 1: Output.ErrorIsReported|1/2 Test #1: Output.ErrorIsReported ...   Passed|FAIL: the pause: expected 100 ms, got 200 ms%FAIL: the pause: expected 100 ms, got 200 ms
GoogleTest's failure and the line after it%[ RUN      ] Loop.Pauses|/src/tests/scroll_test.cpp:12: Failure|Expected equality of these values:%/src/tests/scroll_test.cpp:12: Failure Expected equality of these values:
a failing test's FAIL line, after a passing check's line that names an error%1/2 Test #1: Pause.IsAsLong .....***Failed    0.02 sec|ok: "scroller: write error: Broken pipe"|FAIL: the pause: expected 100 ms, got 200 ms|    Start 2: Output.ErrorIsReported|FAIL: another%Pause.IsAsLong: FAIL: the pause: expected 100 ms, got 200 ms
a failing test that says nothing wrong itself: CTest's reason%78/93 Test #78: Docs.CheckRefusesX .....***Failed  Required regular expression not found. Regex=[FAIL: x|]  2.26 sec|ok: README.md: "scroller: write error: No space left on device"%Docs.CheckRefusesX: Failed Required regular expression not found. Regex=[FAIL: x
a test failing with no line of its own: the first CTest lists%The following tests FAILED:|  2 - Output.ErrorIsReported (Failed)|  3 - Pause.IsAsLong (Failed)|Errors while running CTest%2 - Output.ErrorIsReported (Failed)
no error at all%one|two|the last%the last
CASES
)
ran=0
while IFS='%' read -r case output expected; do
    printf '%s' "$output" | tr '|' '\n' >"$scratch/said"
    got=$(awk -f "$tests/../scripts/why.awk" "$scratch/said")
    [ "$got" = "$expected" ] || fail "why.awk, $case: \"$got\", not \"$expected\""
    ran=$((ran + 1))
done <<CASES
$whys
CASES
all_ran "why.awk" "$whys" "$ran"
echo "ok: the line that says why, a full disk first, then a diagnostic, then an error line; never a warning or CTest's own"

# A path as the user finds it (shown): the build root's /src/build is the clone's build/in-root,
# every other path stays as it is.
paths=$(cat <<'CASES'
/src/build/logs/release.log|build/in-root/logs/release.log
/src/tests/figures|/src/tests/figures
/tmp/src/build/x|/tmp/src/build/x
CASES
)
ran=0
while IFS='|' read -r path expected <&3; do
    [ "$(shown "$path")" = "$expected" ] || fail "shown $path: \"$(shown "$path")\", not \"$expected\""
    ran=$((ran + 1))
done 3<<CASES
$paths
CASES
all_ran "shown" "$paths" "$ran"
echo "ok: shown names the build root's build/ as build/in-root, and leaves other paths alone"

# A document's sh block (block): the one after its one mark; a mark missing or doubled fails,
# naming it. .ci/run reads README.md's test command so: on a README without the mark it stops with
# that line, and status 1, before running anything.
# shellcheck disable=SC2016 # the fences are the document's own
printf '<!-- test: x -->\n```sh\necho hi\n```\n' >"$scratch/one.md"
printf 'no mark\n' >"$scratch/none.md"
cat "$scratch/one.md" "$scratch/one.md" >"$scratch/two.md"
[ "$(block "$scratch/one.md" x)" = "echo hi" ] || fail "block on a document with its mark: \"$(block "$scratch/one.md" x)\", not \"echo hi\""
refuses "a document without the mark" "$scratch/none.md has 0 marks <!-- test: x -->, not one" block "$scratch/none.md" x
refuses "a document with the mark twice" "$scratch/two.md has 2 marks <!-- test: x -->, not one" block "$scratch/two.md" x
mkdir -p "$scratch/clone/.ci" "$scratch/clone/tests"
cp "$tests/../.ci/run" "$scratch/clone/.ci/run"
cp "$tests/support.sh" "$tests/figures" "$scratch/clone/tests"
cp "$scratch/none.md" "$scratch/clone/README.md"
status=0
said=$(bash "$scratch/clone/.ci/run" 2>&1) || status=$?
[ "$status/$said" = "1/FAIL: README.md has 0 marks <!-- test: test -->, not one: the tests read the sh block after it" ] ||
    fail ".ci/run on a README without its mark ended \"$status/$said\", not 1 and the line naming the mark"
echo "ok: block takes the sh block after the one mark and refuses a mark missing or doubled, and so does .ci/run"
