#!/usr/bin/env bash
# The pace with no clock: Node's WASI records what scroller.wasm asks of it on a pseudo-terminal
# (node_wasi.js), its clock sped up by libfaketime. It must write each frame, its carriage
# return and window, in one write to standard output, then ask for one sleep of exactly 100 ms, frame
# after frame, and ask for nothing else: the trace is worked out from the figures alone. The check is
# first seen failing on the same trace with its first sleep put before the first write.
# Usage: tests/wasi/pace_test.sh PROGRAM.wasm LIBFAKETIME NODE
set -euo pipefail
wasm=$1 library=$2
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

awk -v characters="$characters" -v window="$window" -v pause_ns=$((pause_ms * 1000000)) 'BEGIN {
    for (i = 0; i < characters; i++)
        printf "write 1 %d\nsleep %d\n", 1 + (characters - i < window ? characters - i : window), pause_ns
}' >"$scratch/expected"

# paced TRACE: the trace is the expected one, or the test fails showing the first difference.
paced() {
    diff "$scratch/expected" "$1" >"$scratch/diff" ||
        fail "it asked for other than a write of each frame and a sleep of $pause_ms ms after it; the first difference: $(head -n 8 "$scratch/diff" | tr '\n' ' ')"
}

{ sed -n 2p "$scratch/expected" && sed 2d "$scratch/expected"; } >"$scratch/sleeps-first"
said=$( (paced "$scratch/sleeps-first") 9>&1) && fail "the check of the pace passed a trace that sleeps before its first write"
[[ $said == *"the first difference: 1d0 < write 1 79"* ]] || fail "the check of a trace that sleeps before its first write said \"$said\", not its first difference"
echo "ok: the check of the pace fails on a sleep before the first write: ${said#FAIL: }"

ends_within "$hang_s" "scroller.wasm under Node's WASI" python3 "$tests/output_of.py" terminal \
    env FAKETIME="+0 x$speedup" LD_PRELOAD="$library" "$3" --no-warnings "$tests/wasi/node_wasi.js" "$scratch/trace" "$wasm" >"$scratch/out" ||
    fail "scroller.wasm on a terminal exited $?"
paced "$scratch/trace"
echo "ok: $characters frames, each one write and then one sleep of $pause_ms ms"
