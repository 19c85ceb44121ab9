#!/bin/sh
# What every script relies on to say why it failed: the hang guard, which stops a command that
# outlives it within seconds and fails with one line naming it, while a command that ends in time
# keeps its own status; the line a bash script leaves when a command fails unchecked; the line of a
# failed command's output that says why (scripts/why.awk); and a stage's report of a failure.
# Usage: support_test.sh
set -eu
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

started=$(date +%s)
status=0
said=$( (ends_within 1 "a sleeper" sleep 30) 9>&1 2>&1) || status=$?
took=$(($(date +%s) - started))
echo "a command that hangs: status $status in $took s, \"$said\""
[ "$status/$said" = "1/FAIL: a sleeper did not end within 1 s: it hung" ] ||
    fail "the hang guard did not fail naming the hang"
[ "$took" -lt 10 ] || fail "the hang guard took $took s to stop a command given 1 s"

status=0
ends_within 10 "a quick command" sh -c 'exit 3' || status=$?
[ "$status" = 3 ] || fail "a command that ends in time gave status $status through the hang guard, not its own 3"
echo "ok: the hang guard stops a hang within seconds and names it, and passes on the status of a command that ends"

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

# The one line that says why a command failed, from what it said (scripts/why.awk), and how a stage
# reports a failure (tests/stage.sh). Each case: what it said, on lines split by |, and the line
# expected (or, for a stage that said nothing, its report).
while IFS='#' read -r case output expected; do
    printf '%s' "$output" | tr '|' '\n' >"$scratch/said"
    got=$(awk -f "$tests/../scripts/why.awk" "$scratch/said")
    [ "$got" = "$expected" ] || fail "why.awk, $case: \"$got\", not \"$expected\""
done <<'CASES'
an error#make: foo|gcc: error: no input files|make: failed#gcc: error: no input files
CMake's error and the line after it#-- ok|CMake Error at CMakeLists.txt:3:|  Unknown CMake command "x".#CMake Error at CMakeLists.txt:3: Unknown CMake command "x".
a full disk after an error#dpkg: error processing archive x|tar: y: Cannot write: No space left on device#the disk is full: tar: y: Cannot write: No space left on device
a test that expects the program's own error line, no full disk#expected: scroller: write error: No space left on device|FAIL: the pause#expected: scroller: write error: No space left on device
a static check's line before make's#/src/a.cpp:171:17: style: The if condition is the same [duplicateCondition]|gmake[2]: *** [a.o] Error 1#/src/a.cpp:171:17: style: The if condition is the same [duplicateCondition]
no error at all#one|two|the last#the last
CASES
status=0
said=$("$tests/stage.sh" "$scratch/stage.log" sh -c 'exit 3') || status=$?
[ "$status/$said" = "3/\`sh -c exit 3\` exited 3, saying nothing
All it said: $scratch/stage.log" ] || fail "a stage that said nothing ended with status $status, saying \"$said\""
echo "ok: the line that says why, a full disk first; a stage that said nothing gives its status and command"
