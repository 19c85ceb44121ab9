#!/usr/bin/env bash
# The test command's build stages (tests/stages/builds.cmake) on a project whose platforms are made
# to fail (tests/stages/fixture): a stage that fails fails the run, showing its failing test's own
# lines; a tool missing stops its stage, as every test is required there. In the build root, the
# test command itself, run on those stages, fails naming the stage that failed, and passes once that
# stage is gone; and a platform that ships with nothing to run its tests stops it before any stage.
set -euo pipefail
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
unset SCROLLER_REQUIRE_ALL_TESTS # each stage sets it

# The fixture as a project, with the test command's own files beside it.
copy=$scratch/sources
mkdir "$copy"
cp -r "$tests/../tests" "$tests/../cmake" "$tests/../scripts" "$copy"
cp "$tests/stages/fixture/CMakeLists.txt" "$tests/stages/fixture/CMakePresets.json" "$tests/stages/fixture/platforms" "$copy"
rm -rf "$copy/build" "$copy/tests/stages/fixture"
# stages_file [CMAKE]: the stages' CMakeLists.txt, the fixture's builds, and the CMake code given after.
stages_file() {
    # shellcheck disable=SC2016 # CMake's own
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(stages NONE)\nenable_testing()\nset(top ${CMAKE_CURRENT_SOURCE_DIR}/../..)\nset(logs ${top}/build/logs)\nset(jobs 2)\ninclude(builds.cmake)\n%s\n' \
        "${1-}" >"$copy/tests/stages/CMakeLists.txt"
}
said() { grep -q -- "$1" "$scratch/said" || fail "$2: the output does not say \"$1\": $(cat "$scratch/said")"; }

stages_file
! { cmake -S "$copy/tests/stages" -B "$scratch/stages" && ctest --test-dir "$scratch/stages" --output-on-failure; } \
    >"$scratch/said" 2>&1 || fail "the stages passed with one that fails"
said 'linux-fails .*Failed' "the stage that fails"
said 'Expected: 1, actual: 2' "the stage that fails"
said 'linux-lacks-a-tool .*Failed' "the stage that lacks a tool"
said "Cannot run the tool's test: no tool" "the stage that lacks a tool"
said 'linux-passes .*Passed' "the stage that passes"
said 'default .*Passed' "this machine's stage"
echo "ok: a stage that fails, or lacks a tool, fails the stages and shows why"

# The test command, on the fixture's stages.
[ -e /etc/scroller-build-root ] || { echo "ok: (the test command itself is tried in the build root only)"; exit 0; }
rm -rf "$copy/build"
# shellcheck disable=SC2016 # CMake's own
stages_file 'set_tests_properties(${build_stages} PROPERTIES TIMEOUT 0)'
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command ran stages with no time limit: $(cat "$scratch/said")"
said 'the stage [a-z-]* has no time limit of at most an hour' "the test command with stages with no time limit"
grep -q 'Test #' "$scratch/said" && fail "the test command ran stages with no time limit"
stages_file
# The build root, writable, as the test command may not find it.
touch "$scratch/writable"
# shellcheck disable=SC2016 # the inner shell's own
! unshare --mount sh -c 'mount --bind "$1" /etc/scroller-build-root && exec "$2"' sh "$scratch/writable" "$copy/tests/run.sh" \
    >"$scratch/said" 2>&1 || fail "the test command ran in a writable build root: $(cat "$scratch/said")"
said 'the build root is writable' "the test command in a writable build root"
echo "ok: the test command refuses stages without a time limit, and a writable build root"
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command passed with a stage that fails: $(cat "$scratch/said")"
said 'linux-fails .*Failed' "the test command with a stage that fails"
said 'Expected: 1, actual: 2' "the test command with a stage that fails"
# A stage wrapper that says every stage passed: the stages' own words, in their logs, still fail it,
# a preset's and another's, which ends without its "ok: ".
# shellcheck disable=SC2016 # CMake's own
stages_file 'add_test(NAME other COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/../stage.sh ${CMAKE_CURRENT_SOURCE_DIR}/../../build/logs/other.log sh -c "echo not ok")
set_tests_properties(other PROPERTIES TIMEOUT 60)'
mv "$copy/tests/stage.sh" "$copy/tests/honest-stage.sh"
# shellcheck disable=SC2016 # the wrapper's own
printf '#!/bin/sh\n"$(dirname "$0")/honest-stage.sh" "$@"\nexit 0\n' >"$copy/tests/stage.sh"
chmod +x "$copy/tests/stage.sh"
rm -rf "$copy/build/stages"
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command passed with a wrapper that says a failing stage passed: $(cat "$scratch/said")"
said 'the stage linux-fails did not say it passed' "the test command with a wrapper that says a failing stage passed"
said 'the stage other did not say it passed' "the test command with a wrapper that says a stage without its ok passed"
mv "$copy/tests/honest-stage.sh" "$copy/tests/stage.sh"
stages_file
rm -rf "$copy/build/stages"
sed -i '/^linux-fails \|^linux-lacks-a-tool /d' "$copy/platforms"
"$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command failed with every stage passing: $(cat "$scratch/said")"
said '100% tests passed' "the test command with every stage passing"
echo "ok: the test command fails with a stage that fails, naming it, and passes with every stage passing"

# What the test command checks of the host before it enters the build root, tried as if this were
# the host (/etc without the build root's mark): binfmt_misc not mounted, and, with QEMU's
# registrations as it would see them, too little room for build/ and the build root, on one disk.
# Each stops it in one line.
mkdir "$scratch/etc"
cp -a /etc/. "$scratch/etc"
rm "$scratch/etc/scroller-build-root"
while IFS='|' read -r case setup expected; do
    # shellcheck disable=SC2016 # the inner shell's own
    ! unshare --mount bash -c 'mount --bind "$1" /etc && eval "$2" && exec "$3"' bash "$scratch/etc" "$setup" \
        "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command went on with $case: $(cat "$scratch/said")"
    said "$expected" "the test command with $case"
    [ "$(wc -l <"$scratch/said")" = 1 ] || fail "the test command with $case said more than one line: $(cat "$scratch/said")"
done <<CASES
binfmt_misc not mounted|mount -t tmpfs none /proc/sys/fs/binfmt_misc|^tests/run.sh: binfmt_misc is not mounted here
too little room|mount -t tmpfs none /proc/sys/fs/binfmt_misc && touch /proc/sys/fs/binfmt_misc/status /proc/sys/fs/binfmt_misc/qemu-x && mkdir -p "$copy/build" && mount -t tmpfs -o size=100m none "$copy/build" && export XDG_CACHE_HOME="$copy/build/cache"|^tests/run.sh: [0-9]* MB free on the disk of $copy/build, where this run needs $(((room_clone_gb + room_root_gb) * 1000)) MB
CASES
echo "ok: the test command stops in one line without binfmt_misc, and without room"

# A platform that ships with nothing to run its tests stops the test command at once, in one line
# naming it, before it looks at the host or runs a stage.
sed -i 's/^linux-passes .*/linux-passes amd64 x86_64 deb -/' "$copy/platforms"
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command went on with a platform without tests: $(cat "$scratch/said")"
said '^scripts/platforms.sh: linux-passes (platforms, line [0-9]*) ships deb, and nothing runs its tests' "the test command with a platform without tests"
[ "$(wc -l <"$scratch/said")" = 1 ] || fail "the test command with a platform without tests said more than one line: $(cat "$scratch/said")"
echo "ok: the test command stops in one line, naming it, at a platform that ships with nothing to run its tests"
