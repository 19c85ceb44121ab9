#!/bin/sh
# The hang guard every script relies on: a command that outlives it is stopped within seconds, and
# the script fails with one line naming it; a command that ends in time keeps its own status.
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
