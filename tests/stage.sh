#!/usr/bin/env bash
# Runs one stage of the test command with all it says kept in LOG. If it fails, it shows what says
# why: that the disk is full, where it says so; else each failing test's own lines, as CTest gave
# them; else the one line that says why (scripts/why.awk); else, for a stage that said nothing, its
# status and its command.
# Usage: tests/stage.sh LOG COMMAND [ARGUMENT...]
set -uo pipefail
log=$1
mkdir -p "$(dirname "$log")"
"${@:2}" >"$log" 2>&1 && exit 0
status=$?
if grep -v 'write error: No space left on device' "$log" | grep -q 'No space left on device'; then
    awk -f "$(dirname "$0")/../scripts/why.awk" "$log" # that the disk is full, before all else
elif grep -q '^The following tests FAILED:' "$log"; then
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = /\*\*\*|Not Run/ } /^ *Start +[0-9]+: |^[0-9]+% tests passed/ { shown = 0 } shown' "$log"
    sed -n '/^The following tests FAILED:/,$p' "$log"
elif [[ -s $log ]]; then
    awk -f "$(dirname "$0")/../scripts/why.awk" "$log"
else
    echo "\`${*:2}\` exited $status, saying nothing"
fi
# Its name outside the build root, where the build root's build/ is build/in-root/.
echo "All it said: ${log/#\/src\/build\//build/in-root/}"
exit "$status"
