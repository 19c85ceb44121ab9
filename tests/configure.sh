#!/usr/bin/env bash
# Configures a preset with every test required, for the test command: a tool missing stops the
# configure, and so does any test it says it left out, whatever the reason.
# Usage: tests/configure.sh PRESET [CMAKE_ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --preset "$1" -D SCROLLER_REQUIRE_ALL_TESTS=ON "${@:2}" 2>&1 | tee "$log"
if grep '^Tests left out' "$log" >&2; then
    echo "tests/configure.sh: the $1 preset must run every test" >&2
    exit 1
fi
