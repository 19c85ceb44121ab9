#!/usr/bin/env bash
# tests/clean_machine.sh's time limit of a step, seen failing: on a small machine of three programs
# whose first step, the packages CONTRIBUTING.md names, hangs and ignores TERM, the run stops the
# step once its 30 minutes are up, leaves nothing of it running, and fails with one line naming it.
# The limit is the real timeout's, made $speedup times shorter (1.8 s) by a timeout first in PATH.
# And a step that fails, in the tree seen at /src as in the build root: one line naming it, its
# line that says why, and its log as the user finds it, in build/in-root.
# Usage: tests/clean_machine_test.sh
set -euo pipefail
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
tree=$scratch/tree
mkdir -p "$tree/tests" "$tree/scripts" "$tree/build/clean-machine"
cp "$tests/clean_machine.sh" "$tests/support.sh" "$tests/figures" "$tree/tests/"
cp "$tests/../scripts/roots.sh" "$tests/../scripts/why.awk" "$tree/scripts/"

# This test's mark, which its processes carry: its scratch directory's name.
mark=${scratch##*/}
# The machine: bash, setpriv and sleep, with their libraries, and root; and sleep named with the mark.
machine=$scratch/machine
mkdir -p "$machine"/{usr/bin,usr/lib,usr/lib64,etc,root,tmp,var/tmp,run,dev,proc,sys}
for link in bin lib lib64; do ln -s "usr/$link" "$machine/$link"; done
for program in bash setpriv sleep; do
    path=$(command -v "$program")
    for file in "$path" $(ldd "$path" | grep -o '/[^ ]*'); do
        file=/${file#/usr/}
        mkdir -p "$(dirname "$machine/usr$file")"
        cp -L "$file" "$machine/usr$file"
    done
done
cp "$machine/usr/bin/sleep" "$machine/usr/bin/$mark"
echo 'root:x:0:0:root:/root:/bin/bash' >"$machine/etc/passwd"
echo 'root:x:0:' >"$machine/etc/group"
tar -cf "$tree/build/clean-machine/debian-12.tar" -C "$machine" .

# timeout, its limit in seconds (its first argument) $speedup times shorter.
mkdir "$scratch/bin"
# shellcheck disable=SC2016 # the wrapper's own
printf '%s\n' '#!/bin/sh' 'limit=$1' 'shift' \
    "exec $(command -v timeout) \"\$(awk -v limit=\"\$limit\" 'BEGIN { print limit / $speedup }')\" \"\$@\"" >"$scratch/bin/timeout"
chmod +x "$scratch/bin/timeout"

# The step: a shell that ignores TERM waiting on a sleep named with the mark (not its last command,
# which bash would become).
hang="trap '' TERM; $mark 3600; exit"
printf '%s\n' '<!-- test: loop-packages -->' '```sh' "$hang" '```' '<!-- test: loop -->' '```sh' true '```' >"$tree/CONTRIBUTING.md"

# Into a file: a process left behind would hold a pipe open.
started=$(date +%s%N)
status=0
ends_within 20 "tests/clean_machine.sh with a step that hangs" \
    env PATH="$scratch/bin:$PATH" "$tree/tests/clean_machine.sh" 12 contributing >"$scratch/said" 2>&1 || status=$?
said=$(cat "$scratch/said")
ms=$((($(date +%s%N) - started) / 1000000))
limit_ms=$((1800 * 1000 / speedup))

left=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(pgrep -f "$mark") || break
    sleep 0.2
done
if [[ $left ]]; then
    # shellcheck disable=SC2086 # one id a word
    kill -KILL $left
    fail "the hung step outlived the run that stopped it: its processes ${left//$'\n'/ } were still there 2 s after"
fi
((status != 0)) || fail "tests/clean_machine.sh passed with a step that hangs: $said"
expected="FAIL: Debian 12: CONTRIBUTING.md's packages: \`$hang\` had not ended within 30 minutes (all it said: $tree/build/clean-machine/debian-12-contributing.log)"
[[ $said == "$expected" ]] || fail "tests/clean_machine.sh with a step that hangs said \"$said\", expected \"$expected\""
# Stopped at its limit: not before it, and before half as much again.
((ms >= limit_ms && ms < limit_ms * 3 / 2)) ||
    fail "the hung step was stopped after $ms ms; its limit of 30 minutes, $speedup times shorter, is $limit_ms ms: expected from then to $((limit_ms * 3 / 2)) ms"
echo "ok: a step that hangs and ignores TERM is stopped at its 30 minutes ($ms ms, $speedup times shorter), with all it started, and named in one line"

# A step that fails, in the tree at /src, as the build root has it.
printf '%s\n' '<!-- test: loop-packages -->' '```sh' 'echo "E: no package x"; exit 100' '```' '<!-- test: loop -->' '```sh' true '```' >"$tree/CONTRIBUTING.md"
status=0
ends_within 20 "tests/clean_machine.sh with a step that fails" bwrap --dev-bind / / --bind "$tree" /src \
    /src/tests/clean_machine.sh 12 contributing >"$scratch/said" 2>&1 || status=$?
said=$(cat "$scratch/said")
((status != 0)) || fail "tests/clean_machine.sh passed with a step that fails: $said"
expected="FAIL: Debian 12: CONTRIBUTING.md's packages: \`echo \"E: no package x\"; exit 100\` failed: E: no package x (all it said: build/in-root/clean-machine/debian-12-contributing.log)"
[[ $said == "$expected" ]] || fail "tests/clean_machine.sh with a step that fails said \"$said\", expected \"$expected\""
echo "ok: a step that fails is named in one line, with its line that says why and its log as the user finds it"
