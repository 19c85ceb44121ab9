#!/usr/bin/env bash
# The pace with no clock: Node's WASI records what scroller.wasm asks of it on a pseudo-terminal
# (node_wasi.js), its clock sped up by libfaketime. It must write each frame, its carriage
# return and window, in one write to standard output, then ask for one sleep of exactly 100 ms, frame
# after frame, and ask for nothing else: the trace is worked out from the figures alone.
# Usage: tests/wasi/pace_test.sh PROGRAM.wasm LIBFAKETIME NODE
set -euo pipefail
wasm=$1 library=$2
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

ends_within 20 "scroller.wasm under Node's WASI" python3 "$tests/wasi/output_of.py" terminal \
    env FAKETIME="+0 x$speedup" LD_PRELOAD="$library" "$3" --no-warnings "$tests/wasi/node_wasi.js" "$scratch/trace" "$wasm" >"$scratch/out" ||
    fail "scroller.wasm on a terminal exited $?"
awk -v characters="$characters" -v window="$window" -v pause_ns=$((pause_ms * 1000000)) 'BEGIN {
    for (i = 0; i < characters; i++)
        printf "write 1 %d\nsleep %d\n", 1 + (characters - i < window ? characters - i : window), pause_ns
}' >"$scratch/expected"
diff "$scratch/expected" "$scratch/trace" >"$scratch/diff" ||
    fail "it asked for other than a write of each frame and a sleep of $pause_ms ms after it; the first difference:
$(head -n 8 "$scratch/diff")"
echo "ok: $characters frames, each one write and then one sleep of $pause_ms ms"
