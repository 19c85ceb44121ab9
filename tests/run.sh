#!/usr/bin/env bash
# The test command: installs what the builds and the tests need, when missing, runs the workflow of
# every tested preset (configure, build, test) with every test required, then makes the release and
# checks it (tests/reproducible.sh); beside them, a fresh Debian 12 follows the documents
# (tests/clean_machine.sh). What it needs of the machine is in CONTRIBUTING.md; what each
# preset and test checks, in tests/README.md.
# It prints one line for each stage, saying what it proved; all each stage says goes to its log in
# build/logs, which a failure names, with the log's last lines.
# With --presets, it only names the tested presets, one a line.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tested presets: the workflow presets of CMakePresets.json that configure a preset built,
# directly or through others, on the hidden base `tested`, and run every test of it (a test preset
# with no filter). Every such configure preset must be in one: one that is not stops the test
# command, with one line, before anything is built.
tested_presets()
{
    python3 - CMakePresets.json <<'PYTHON'
import json, sys
file = json.load(open(sys.argv[1]))
def kind(name):
    return {preset["name"]: preset for preset in file.get(name, [])}
configure, test = kind("configurePresets"), kind("testPresets")
def lineage(presets, name): # the preset and every preset it inherits, directly or not
    inherits = presets[name].get("inherits", [])
    return [name] + [base for direct in ([inherits] if isinstance(inherits, str) else inherits)
                     for base in lineage(presets, direct)]
tested = {name for name, preset in configure.items() if not preset.get("hidden") and "tested" in lineage(configure, name)}
workflows = {}
for workflow in file.get("workflowPresets", []):
    steps = {step["type"]: step["name"] for step in workflow["steps"]}
    if steps["configure"] in tested and "test" in steps and not any("filter" in test[name] for name in lineage(test, steps["test"])):
        workflows[workflow["name"]] = steps["configure"]
if untested := sorted(tested - set(workflows.values())):
    sys.exit(f"tests/run.sh: no workflow preset in CMakePresets.json builds and runs every test of {', '.join(untested)}")
print("\n".join(workflows))
PYTHON
}
if [[ ${1-} == --presets ]]; then
    command -v python3 >/dev/null || { echo "tests/run.sh: --presets needs python3" >&2; exit 1; }
    tested_presets
    exit
fi

# What the tests need of the machine that no package brings, checked before anything long starts:
# a need not met stops the test command with one line.
need() # what is missing, why it is needed, the command that shows it is there
{
    "${@:3}" >/dev/null 2>&1 || { echo "tests/run.sh: no $1 here: $2." >&2; exit 1; }
}
need "root or sudo" "the test command installs Debian packages and registers emulators with the kernel" \
    bash -c '((EUID == 0)) || command -v sudo'
need "user namespaces" "reprotest builds the release with another host name in them (unshare -r --uts)" \
    unshare -r --uts true
need "FUSE (/dev/fuse)" "reprotest shuffles the order of directory entries through disorderfs, a FUSE file system" \
    bash -c '[[ -c /dev/fuse ]] && : <>/dev/fuse'
need "/etc/mtab" "fusermount reads it to undo reprotest's FUSE mount as another user (ln -s ../proc/self/mounts /etc/mtab)" \
    test -e /etc/mtab
scripts/install-emulation.sh --check # binfmt_misc, through which the kernel runs other processors' programs

logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"
# Runs one stage with all it says kept in its log. A stage that passes prints one line: what it
# proves, with the count of tests that passed, or the last line it began with "ok: ", and its time.
# One that fails shows its log's last lines and stops the test command with a line naming that log.
stage() # NAME WHAT_IT_PROVES COMMAND...
{
    local log=$logs/$1.log started=$SECONDS
    if ! "${@:3}" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "tests/run.sh: FAIL: $2 (all it said: $log)" >&2
        exit 1
    fi
    local details
    details=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/: \1 tests passed/p; s/^ok: /: /p' "$log" | tail -n 1)
    echo "ok: $2$details ($((SECONDS - started)) s)"
}

# FUSE proved as reprotest uses it, with the few packages that takes: a real mount by the releasing
# user, then undone. Then every package the builds and the tests need, and the emulators.
stage fuse "FUSE mounts as reprotest mounts" \
    bash -c 'scripts/install-missing-packages.sh disorderfs fuse3 sudo && tests/reproducible.sh --check'
# libc6-dbg: valgrind cannot start without the dynamic linker's symbols. disorderfs and fuse3:
# reprotest's shuffled directory order; sudo: its other user; locales-all: its other locale.
# devscripts: hardening-check. shellcheck: the shell scripts' check. strace: the traced pace, and the
# writes the manual page's figures are checked against. rpm, rpmlint, cpio and file: the RPM packages'
# and the static programs' checks. gnupg: the signed release's throwaway key.
stage packages "every package the tests need is installed" scripts/install-missing-packages.sh cmake g++ clang \
    clang-tidy cppcheck valgrind libc6-dbg libgtest-dev googletest faketime tmux strace dpkg-dev groff-base lintian \
    python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 reprotest disorderfs fuse3 sudo locales-all \
    devscripts shellcheck rpm rpmlint cpio file gnupg
stage emulation "this machine builds and runs programs for every Linux processor of the presets, and for 32-bit Windows" \
    scripts/install-emulation.sh

# Every test required: a tool missing stops the configure.
export SCROLLER_REQUIRE_ALL_TESTS=ON
tested=$(tested_presets)
mapfile -t presets <<<"$tested"
# A fresh Debian 12 typing what README.md and CONTRIBUTING.md say runs beside the presets (most of
# its time is apt's); its release is compared with this machine's at the end. As many workflows at
# a time as this machine has processors; the first stage that fails stops the others.
# The stages still running, and every process they started, stopped with the test command.
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }
stop_stages()
{
    local job pids
    for job in $(jobs -p); do
        mapfile -t pids < <(descendants "$job")
        kill "$job" "${pids[@]}" 2>/dev/null || true
    done
}
trap stop_stages EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
stage clean-machine "a fresh Debian 12 builds, tests and releases as README.md and CONTRIBUTING.md say" \
    tests/clean_machine.sh &
clean_machine=$!
running=0
finish_one() # waits for a stage to end: a preset's frees its place
{
    local pid
    wait -n -p pid || exit 1
    if [[ $pid == "$clean_machine" ]]; then clean_machine=; else running=$((running - 1)); fi
}
for preset in "${presets[@]}"; do
    while ((running == $(nproc))); do finish_one; done
    stage "$preset" "the $preset preset builds without a warning and passes every test" \
        cmake --workflow --preset "$preset" &
    running=$((running + 1))
done
while ((running > 0)) || [[ $clean_machine ]]; do finish_one; done
stage release "the release" tests/reproducible.sh build/clean-machine/dist
