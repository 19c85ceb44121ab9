#!/usr/bin/env bash
# The test command (tests/run.sh) and its build stages (tests/stages/builds.cmake), on a project
# whose platforms are made to fail (tests/stages/fixture). CTest fails a stage that fails, lacks a
# tool or runs no test. In the build root, the test command refuses, in one line and before any
# stage runs, a workflow not requiring every test, a required stage missing, one declared but not
# required, windows-x86's without the static checks, a writable build root and one without
# /dev/fuse; it names each stage that failed with its line that says why, and the log that holds
# it, and one that hangs as stopped at its time limit, and fails if build/ took more room than the
# figure, even with every stage passing; it passes once every stage passes, the failed stages' logs
# still there; and a platform that ships with nothing to run its tests stops it before any stage.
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
cp "$tests/stages/fixture/required" "$copy/tests/stages/required"
rm -rf "$copy/build" "$copy/tests/stages/fixture"
# stages_file [CMAKE]: the stages' CMakeLists.txt, the fixture's builds, and the CMake code given after.
stages_file() {
    # shellcheck disable=SC2016 # CMake's own
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(stages NONE)\nenable_testing()\nset(top ${CMAKE_CURRENT_SOURCE_DIR}/../..)\nset(jobs 2)\ninclude(builds.cmake)\n%s\n' \
        "${1-}" >"$copy/tests/stages/CMakeLists.txt"
}
said() { grep -q -- "$1" "$scratch/said" || fail "$2: the output does not say \"$1\": $(cat "$scratch/said")"; }

# CTest's own verdicts on the stages.
stages_file
! { cmake -S "$copy/tests/stages" -B "$scratch/stages" && ctest --test-dir "$scratch/stages"; } \
    >"$scratch/said" 2>&1 || fail "the stages passed with one that fails"
verdicts=$(cat <<'STAGES'
linux-fails Failed
linux-lacks-a-tool Failed
linux-runs-none Failed
linux-passes Passed
default Passed
STAGES
)
ran=0
while read -r stage verdict; do
    said "Test *#[0-9]*: $stage \.* *\**$verdict "  "the stage $stage"
    ran=$((ran + 1))
done <<<"$verdicts"
all_ran "CTest's verdicts on the stages" "$verdicts" "$ran"
echo "ok: a stage that fails, lacks a tool or runs no test fails, and CTest says so"

# The test command itself is tried in the build root only: elsewhere the test is skipped (77).
[ -e /etc/scroller-build-root ] || { echo "skipped: the test command itself is tried in the build root only"; exit 77; }
rm -rf "$copy/build"
# What the test command refuses in the stages' declaration: it stops in one line, before any stage.
# Each case: the CMake code after the fixture's builds, a stage added to those required, the line.
refusals=$(cat <<'CASES'
a workflow not requiring every test|set_tests_properties(linux-passes PROPERTIES ENVIRONMENT SCROLLER_PLATFORM=linux-passes)||^tests/run.sh: the stage linux-passes does not require every test$
a required stage missing||release|^tests/run.sh: no stage release in tests/stages, and every run must have it (tests/stages/required)$
a stage declared that is not required|add_test(NAME extra COMMAND true)||^tests/run.sh: the stage extra is declared in tests/stages, but tests/stages/required does not list it$
windows-x86's stage without the static checks|set_tests_properties(windows-x86 PROPERTIES ENVIRONMENT SCROLLER_REQUIRE_ALL_TESTS=ON)||^tests/run.sh: the stage windows-x86 does not run the static checks (SCROLLER_STATIC_CHECKS=ON), the only ones of the Windows layer$
CASES
)
ran=0
while IFS='|' read -r case cmake required expected; do
    stages_file "$cmake"
    cp "$tests/stages/fixture/required" "$copy/tests/stages/required"
    echo "$required" >>"$copy/tests/stages/required"
    ! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command ran $case: $(cat "$scratch/said")"
    said "$expected" "the test command with $case"
    [ "$(wc -l <"$scratch/said")" = 1 ] || fail "the test command with $case said more than one line: $(cat "$scratch/said")"
    ran=$((ran + 1))
done <<<"$refusals"
all_ran "the refusals of the stages' declaration" "$refusals" "$ran"
cp "$tests/stages/fixture/required" "$copy/tests/stages/required"
stages_file
# The build root, writable, as the test command may not find it.
touch "$scratch/writable"
# shellcheck disable=SC2016 # the inner shell's own
! unshare --mount sh -c 'mount --bind "$1" /etc/scroller-build-root && exec "$2"' sh "$scratch/writable" "$copy/tests/run.sh" \
    >"$scratch/said" 2>&1 || fail "the test command ran in a writable build root: $(cat "$scratch/said")"
said 'the build root is writable' "the test command in a writable build root"
# The build root without the host's /dev/fuse.
# shellcheck disable=SC2016 # the inner shell's own
! unshare --mount sh -c 'umount /dev/fuse && exec "$1"' sh "$copy/tests/run.sh" \
    >"$scratch/said" 2>&1 || fail "the test command ran in a build root without /dev/fuse: $(cat "$scratch/said")"
said '^tests/run.sh: no /dev/fuse in the build root, which the release check needs: scripts/roots.sh binds' "the test command in a build root without /dev/fuse"
echo "ok: the test command refuses, in one line, stages without every test, a required stage missing or one not required, windows-x86's without the static checks, and a writable build root or one without /dev/fuse"

# The stages failing, one hanging and deaf to TERM, one waiting for it, with room enough in build/:
# each failed stage in one line, its line that says why (never CTest's lines, which say "Error"),
# and its log, which holds it; the one that waited, as not run.
# shellcheck disable=SC2016 # CMake's own
stages_file 'add_test(NAME hangs COMMAND sh -c "trap \"\" TERM; echo waiting; sleep 600")
add_test(NAME logs-elsewhere COMMAND sh -c "echo \"FAIL: its step failed (all it said: build/in-root/its.log)\"; exit 1")
add_test(NAME after-hangs COMMAND true)
set_tests_properties(hangs PROPERTIES TIMEOUT 3 FIXTURES_SETUP hangs)
set_tests_properties(after-hangs PROPERTIES TIMEOUT 3 FIXTURES_REQUIRED hangs)'
echo hangs after-hangs logs-elsewhere >>"$copy/tests/stages/required"
status=0
ends_within 90 "the test command with failing stages" "$copy/tests/run.sh" >"$scratch/said" 2>&1 || status=$?
[ "$status" != 0 ] || fail "the test command passed with failing stages: $(cat "$scratch/said")"
logs=$copy/build/logs
failed=$(cat <<CASES
linux-fails|failed: Pause.IsAsLong: FAIL: the pause: expected 100 ms, got 200 ms (all it said:|^FAIL: the pause
linux-lacks-a-tool|failed: CMake Error at cmake/tools_found.cmake:[0-9]* (message): Cannot run the tool's test: no tool (the build root, tests/run.sh's, has (all it said:|^CMake Error at
linux-runs-none|failed: No tests were found!!! (all it said:|^No tests were found
hangs|was stopped at its time limit, 3 s (all it said:|^waiting$
logs-elsewhere|failed: FAIL: its step failed (all it said: build/in-root/its.log; all the stage said:|^FAIL: its step
CASES
)
ran=0
while IFS='|' read -r stage line kept; do
    said "^tests/run.sh: the stage $stage $line $logs/$stage.log)$" "the test command with the stage $stage"
    grep -q -- "$kept" "$logs/$stage.log" || fail "$logs/$stage.log does not hold \"$kept\"; its last line: $(tail -n 1 "$logs/$stage.log")"
    ran=$((ran + 1))
done <<<"$failed"
all_ran "the failed stages" "$failed" "$ran"
said "^tests/run.sh: the stage after-hangs did not run: Failed test dependencies: hangs$" "the test command with a stage waiting for a failed one"
said "^tests/run.sh: $copy/build/ took [0-9]* MB at its most while the stages ran, within the $room_clone_gb GB" \
    "the test command with failing stages"
[ "$(grep -c '^tests/run.sh: ' "$scratch/said")" = 7 ] ||
    fail "the test command said other lines of its own than the 6 stages that failed or did not run and the room: $(grep '^tests/run.sh: ' "$scratch/said")"
# CTest's lines on its own files, in a build directory the user may not see, are left out.
! grep -m 1 -e 'Internal ctest' -e '/Testing/Temporary/' -e '^Use "--rerun-failed' "$scratch/said" >"$scratch/chatter" ||
    fail "the test command with failing stages said CTest's line on its own files: $(cat "$scratch/chatter")"
cp "$tests/stages/fixture/required" "$copy/tests/stages/required"
stages_file
sed -i '/^linux-fails \|^linux-lacks-a-tool \|^linux-runs-none /d' "$copy/platforms"
"$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command failed with every stage passing: $(cat "$scratch/said")"
said "^tests/run.sh: $copy/build/ took [0-9]* MB at its most while the stages ran, within the $room_clone_gb GB" \
    "the test command with every stage passing"
grep -q '^100% tests passed, 0 tests failed out of 1$' "$logs/default.log" ||
    fail "$logs/default.log does not hold its workflow's \"100% tests passed\"; its last line: $(tail -n 1 "$logs/default.log")"
grep -q '^FAIL: the pause' "$logs/linux-fails.log" || fail "the failed run's log of linux-fails, with its FAIL line, was not kept: $(ls "$logs")"
# The same stages passing, with room for none in build/: the room alone fails the run, in one line.
sed -i 's/^room_clone_gb=.*/room_clone_gb=0/' "$copy/tests/figures"
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command passed with room for none: $(cat "$scratch/said")"
said "^tests/run.sh: $copy/build/ took [0-9]* MB at its most while the stages ran, more than the 0 GB that tests/figures gives (room_clone_gb)$" \
    "the test command with room for none"
[ "$(grep -c '^tests/run.sh: ' "$scratch/said")" = 1 ] ||
    fail "the test command with room for none said other lines of its own than the room's: $(grep '^tests/run.sh: ' "$scratch/said")"
cp "$tests/figures" "$copy/tests/figures"
echo "ok: the test command names each stage that failed, why and its log, a hang at its time limit, build/'s room, and passes with every stage passing"

# What the test command checks of the host before it enters the build root, tried as if this were
# the host (/etc without the build root's mark): no FUSE, binfmt_misc not mounted or no QEMU
# registered there, and, with QEMU's registrations as it would see them, too little room for build/
# and the build root, on one disk.
# Each stops it in one line.
mkdir "$scratch/etc"
cp -a /etc/. "$scratch/etc"
rm "$scratch/etc/scroller-build-root"
host=$(cat <<CASES
no FUSE|touch "$scratch/no-fuse" && mount --bind "$scratch/no-fuse" /dev/fuse|^tests/run.sh: no FUSE here (/dev/fuse), which the release check needs
binfmt_misc not mounted|mount -t tmpfs none /proc/sys/fs/binfmt_misc|^tests/run.sh: binfmt_misc is not mounted here
no QEMU registered|mount -t tmpfs none /proc/sys/fs/binfmt_misc && touch /proc/sys/fs/binfmt_misc/status|^tests/run.sh: no QEMU is registered here for the other processors' programs
too little room|mount -t tmpfs none /proc/sys/fs/binfmt_misc && touch /proc/sys/fs/binfmt_misc/status /proc/sys/fs/binfmt_misc/qemu-x && mkdir -p "$copy/build" && mount -t tmpfs -o size=100m none "$copy/build" && export XDG_CACHE_HOME="$copy/build/cache"|^tests/run.sh: [0-9]* MB free on the disk of $copy/build, where this run needs $(((room_clone_gb + room_root_gb) * 1000)) MB
CASES
)
ran=0
while IFS='|' read -r case setup expected; do
    # shellcheck disable=SC2016 # the inner shell's own
    ! unshare --mount bash -c 'mount --bind "$1" /etc && eval "$2" && exec "$3"' bash "$scratch/etc" "$setup" \
        "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command went on with $case: $(cat "$scratch/said")"
    said "$expected" "the test command with $case"
    [ "$(wc -l <"$scratch/said")" = 1 ] || fail "the test command with $case said more than one line: $(cat "$scratch/said")"
    ran=$((ran + 1))
done <<<"$host"
all_ran "the host's checks" "$host" "$ran"
echo "ok: the test command stops in one line without FUSE, binfmt_misc or QEMU, and without room"

# A platform that ships with nothing to run its tests stops the test command at once, in one line
# naming it, before it looks at the host or runs a stage.
sed -i 's/^linux-passes .*/linux-passes amd64 x86_64 deb -/' "$copy/platforms"
! "$copy/tests/run.sh" >"$scratch/said" 2>&1 || fail "the test command went on with a platform without tests: $(cat "$scratch/said")"
said '^scripts/platforms.sh: linux-passes (platforms, line [0-9]*) ships deb, and nothing runs its tests' "the test command with a platform without tests"
[ "$(wc -l <"$scratch/said")" = 1 ] || fail "the test command with a platform without tests said more than one line: $(cat "$scratch/said")"
echo "ok: the test command stops in one line, naming it, at a platform that ships with nothing to run its tests"
