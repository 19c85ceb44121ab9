#!/usr/bin/env bash
# Runs one stage of the test command with all it says kept in LOG. If it fails, it shows what says
# why: each failing test's own lines, as CTest gave them, or else the stage's errors, or its last
# lines.
# Usage: tests/stage.sh LOG COMMAND [ARGUMENT...]
set -uo pipefail
log=$1
mkdir -p "$(dirname "$log")"
"${@:2}" >"$log" 2>&1 && exit 0
status=$?
if grep -q '^The following tests FAILED:' "$log"; then
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = /\*\*\*|Not Run/ } /^ *Start +[0-9]+: |^[0-9]+% tests passed/ { shown = 0 } shown' "$log"
    sed -n '/^The following tests FAILED:/,$p' "$log"
else
    # Each line that says so, with the line after one that ends in a colon (CMake's "CMake Error
    # at ...:"); or else the last lines.
    awk '/^FAIL|[Ee]rror|failed/ { print; found = 1; if (/:$/ && (getline line) > 0) print line; if (++shown == 20) exit }
         END { exit !found }' "$log" || tail -n 5 "$log"
fi
# Its name outside the build root, where the build root's build/ is build/in-root/.
echo "All it said: ${log/#\/src\/build\//build/in-root/}"
exit "$status"
