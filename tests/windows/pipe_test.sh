#!/bin/sh
# `scroller.exe | head -c 100` under Wine. Windows has no SIGPIPE: the scroller itself must see that
# its reader has gone and stop at its next write, one 4,096-byte block (5.2 s) after head took its
# 100 bytes, with its one line and status 1, instead of scrolling on unseen for nine minutes. It is
# given 15 s, for Wine on a busy machine.
# Usage: pipe_test.sh SCROLLER_EXE WINE_COMMAND...
set -eu
exe=$1
shift
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

{ status=0
  ends_within 60 "scroller.exe, its reader gone," "$@" "$exe" 2>"$scratch/err" || status=$?
  echo "$status" >"$scratch/status"
  now_ms >"$scratch/scroller_end"; } |
    { head -c 100 >"$scratch/out"; now_ms >"$scratch/head_end"; }
[ -s "$scratch/status" ] || exit 1 # it hung, as said above

# The first frame, a carriage return and a window of blanks, and the start of the second.
awk -v window="$window" 'BEGIN { printf "\r%" window "s\r%" window "s", "", "" }' | head -c 100 |
    cmp - "$scratch/out" || fail "head got the wrong 100 bytes"
after=$(($(cat "$scratch/scroller_end") - $(cat "$scratch/head_end")))
echo "head took its 100 bytes and quit; the scroller ended $after ms later with status $(cat "$scratch/status")"
[ "$(cat "$scratch/status")" = 1 ] || fail "the scroller's exit status is not 1"
printf 'scroller: write error: Broken pipe\r\n' | cmp - "$scratch/err" || fail "its message: $(cat "$scratch/err")"
[ "$after" -lt 15000 ] || fail "the scroller went on after its reader had gone"
echo ok
