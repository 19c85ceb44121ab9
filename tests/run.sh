#!/usr/bin/env bash
# The test command. In the build root (scripts/build-root.sh, which makes it the first time), CTest
# runs its stages (tests/stages), as many at once as the processors allow: the builds for this
# machine and for each platform of the table (configure, build, test, with warnings as errors and
# every test required), the documents' commands typed on fresh Debian 12 and 13 machines, and the
# release, made twice and checked. What it needs of the host, it checks first, as the build root
# will use it, and names in one line with what provides it (scripts/prepare-host.sh, as root,
# provides all of it); it changes nothing on the host: what it keeps is in the user's cache
# directory and in build/, all of it the user's to read and remove.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
# shellcheck source=tests/figures
. tests/figures
prepare="sudo scripts/prepare-host.sh"
((EUID != 0)) || prepare=scripts/prepare-host.sh
cache=${XDG_CACHE_HOME:-$HOME/.cache}/scroller

# A platform that ships untested stops the run at once, naming it.
scripts/platforms.sh >/dev/null
if [[ ! -e /etc/scroller-build-root ]]; then
    # bubblewrap, which enters the build root (scripts/roots.sh).
    command -v bwrap >/dev/null ||
        { echo "tests/run.sh: no bubblewrap (bwrap) here, which enters the build root: $prepare installs it" >&2; exit 1; }
    # FUSE, which reprotest's shuffled directories take: the build root has the host's node, which
    # its users, root and the release check's other user, open as any other user of the host.
    [[ -c /dev/fuse ]] ||
        { echo "tests/run.sh: no FUSE here (/dev/fuse), which the release check needs: $prepare loads it (modprobe fuse); a container needs /dev/fuse passed in" >&2; exit 1; }
    [[ $(stat -c %a /dev/fuse) == 666 ]] ||
        { echo "tests/run.sh: /dev/fuse is $(stat -c '%A %U' /dev/fuse), closed to the build root's users, who need it for the release check: $prepare opens it as udev does (chmod 0666 /dev/fuse)" >&2; exit 1; }
    # QEMU's user mode, registered with the kernel for other processors' programs (checked for each
    # processor in the build root).
    [[ -e /proc/sys/fs/binfmt_misc/status ]] ||
        { echo "tests/run.sh: binfmt_misc is not mounted here, so no QEMU is registered for the other processors' programs: $prepare mounts it and registers QEMU" >&2; exit 1; }
    compgen -G '/proc/sys/fs/binfmt_misc/qemu-*' >/dev/null ||
        { echo "tests/run.sh: no QEMU is registered here for the other processors' programs: $prepare registers it" >&2; exit 1; }
    # Room: in build/, and for the build root where it is still to be made, in the cache; on one
    # disk, both there.
    root_mb=$((room_root_gb * 1000))
    ! compgen -G "$cache/build-root-*/" >/dev/null || root_mb=0
    # What build/ holds already, a run reuses: it needs the rest.
    held_mb=0
    [[ ! -d build ]] || held_mb=$(($(du -sk build | cut -f 1) * 1024 / 1000000))
    clone_mb=$((room_clone_gb * 1000 - held_mb))
    ((clone_mb > 0)) || clone_mb=0
    # The disk of a place, or of the nearest directory above it while it is still to be made.
    df_of() { local place=$1; while [[ ! -e $place ]]; do place=$(dirname "$place"); done; df -Pk "$place"; }
    disk() { df_of "$1" | awk 'NR == 2 { print $1 }'; }
    room() { # PLACE MB
        local free_mb=$(($(df_of "$1" | awk 'NR == 2 { print $4 }') / 1024))
        ((free_mb >= $2)) ||
            { echo "tests/run.sh: $free_mb MB free on the disk of $(realpath -m "$1"), where this run needs $2 MB (CONTRIBUTING.md, \"Test everything\", says what takes it)" >&2; exit 1; }
    }
    if [[ $(disk build) == "$(disk "$cache")" ]]; then
        room build $((clone_mb + root_mb))
    else
        room build "$clone_mb"
        room "$cache" "$root_mb"
    fi
    exec scripts/build-root.sh tests/run.sh
fi

# The build root stays as it was made: nothing a run does is kept there.
! touch /etc/scroller-build-root 2>/dev/null || { echo "tests/run.sh: the build root is writable" >&2; exit 1; }

# FUSE, as the release check's other user opens it there: the host's node, open to every user.
# Here an ordinary user who entered is root, of a namespace that maps no more than their ids.
[[ $(awk '{ print $1, $2, $3 }' /proc/self/uid_map) == "0 0 4294967295" ]] || prepare="sudo scripts/prepare-host.sh"
[[ -c /dev/fuse ]] ||
    { echo "tests/run.sh: no /dev/fuse in the build root, which the release check needs: scripts/roots.sh binds the host's node there (--dev-bind-try /dev/fuse), and did not" >&2; exit 1; }
setpriv --reuid=scroller-releaser --regid=scroller-releaser --clear-groups sh -c ': <>/dev/fuse' 2>/dev/null ||
    { echo "tests/run.sh: the build root's users cannot open /dev/fuse ($(stat -c %A /dev/fuse 2>&1)), which the release check needs: on the host, $prepare opens it as udev does (chmod 0666 /dev/fuse)" >&2; exit 1; }

# ... and mounts its shuffled directories, as disorderfs does, through the setuid fusermount3 (in a
# scratch directory it may enter).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir "$scratch/sorted" "$scratch/shuffled"
chown scroller-releaser "$scratch/sorted" "$scratch/shuffled"
if said=$(setpriv --reuid=scroller-releaser --regid=scroller-releaser --clear-groups disorderfs -q "$scratch/sorted" "$scratch/shuffled" 2>&1); then
    fusermount3 -u "$scratch/shuffled"
else
    echo "tests/run.sh: the build root's other user cannot mount FUSE, which the release check's disorderfs needs: \"${said//$'\n'/ }\", with no_new_privs $(awk '/^NoNewPrivs:/ { print $2 }' /proc/self/status) (1: setuid programs gain nothing, as bubblewrap leaves it; scripts/roots.sh)" >&2
    exit 1
fi

# Each Linux platform's programs run here, as the kernel runs them, itself or through QEMU's user
# mode: registered with the kernel with the F flag, it is found from inside the build root too.
linux=$(scripts/platforms.sh linux)
while read -r platform processor _ _ runner; do
    [[ -n $platform ]] || continue # no Linux platform
    gnu_type=$(dpkg-architecture -a "$processor" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    "$gnu_type-gcc" -static -x c -o "$scratch/$platform" - <<<'int main(void) { return 42; }'
    status=0
    "$scratch/$platform" 2>/dev/null || status=$?
    ((status == 42)) || {
        echo "tests/run.sh: $platform programs do not run here: $prepare registers $runner for them" >&2
        exit 1
    }
done <<<"$linux"

rm -rf "$scratch"
cmake -S tests/stages -B build/stages --no-warn-unused-cli -D PROCESSORS="$(nproc)" >/dev/null
# The stages every run must have (tests/stages/required, and one for each platform) are the stages
# declared, no more and no fewer; every workflow stage requiring every test, and windows-x86's, the
# one build of the Windows layer, with the static checks. Or the run stops here, naming the first
# stage that is not so. Each stage's name and time limit (tests/stages).
required="$(sed 's/#.*//' tests/stages/required) $(scripts/platforms.sh | cut -d ' ' -f 1)"
limits=$(cd build/stages && ctest --show-only=json-v1 | REQUIRED=$required python3 -c '
import json, os, sys
tests = json.load(sys.stdin)["tests"]
required, declared = os.environ["REQUIRED"].split(), [test["name"] for test in tests]
for name in required:
    if name not in declared:
        sys.exit(f"tests/run.sh: no stage {name} in tests/stages, and every run must have it (tests/stages/required)")
for name in declared:
    if name not in required:
        sys.exit(f"tests/run.sh: the stage {name} is declared in tests/stages, but tests/stages/required does not list it")
for test in tests:
    name, properties = test["name"], {p["name"]: p["value"] for p in test.get("properties", [])}
    if "--workflow" in test["command"] and "SCROLLER_REQUIRE_ALL_TESTS=ON" not in properties.get("ENVIRONMENT", []):
        sys.exit(f"tests/run.sh: the stage {name} does not require every test")
    if name == "windows-x86" and "SCROLLER_STATIC_CHECKS=ON" not in properties.get("ENVIRONMENT", []):
        sys.exit(f"tests/run.sh: the stage windows-x86 does not run the static checks (SCROLLER_STATIC_CHECKS=ON), the only ones of the Windows layer")
    print(name, int(properties.get("TIMEOUT", 0)))
')

# build/'s size at its most while the stages run, in KiB: sampled now, then every 5 seconds while
# this script runs, into build/stages/peak-kb.
du -sk build | cut -f 1 >build/stages/peak-kb
(
    peak=$(cat build/stages/peak-kb)
    while sleep 5 && kill -0 $$ 2>/dev/null; do
        size=$(du -sk build 2>/dev/null | cut -f 1) || true
        ((size <= peak)) || { peak=$size; echo "$peak" >build/stages/peak-kb; }
    done
) &
sampler=$!

# A stage at once for each of this run's processors, and at least 4 (tests/stages). CTest keeps
# what each said, whole, in its report, and its own lines go to ctest.log too, both in build/logs.
# (Not through its --output-log, whose file the stages inherit open, which apt, in the fresh
# machines' mmdebstrap, fails on.) Its lines on its own files in the build root, where it keeps a
# log and how to run the failed again, are left out: the lines after it name each failed stage's
# log as the user finds it.
mkdir -p build/logs
rm -f build/logs/stages.xml
status=0
stages=$(nproc)
((stages >= 4)) || stages=4
(cd build/stages && ctest --parallel "$stages" --output-junit "$top/build/logs/stages.xml" \
    --test-output-size-passed 1000000000 --test-output-size-failed 1000000000 2>&1) |
    grep --line-buffered -v -e '^Output from these tests are in: ' -e '^Use "--rerun-failed --output-on-failure" ' | tee build/logs/ctest.log ||
    status=$?

# Each stage that ran: all it said, in build/logs/<stage>.log; if it failed, one line naming it and
# why, and its log as the user finds it, outside the build root where the clone's build/ is
# build/in-root/.
shown=build/in-root
[[ $PWD == /src ]] || shown=$PWD/build
[[ ! -e build/logs/stages.xml ]] || LIMITS=$limits SHOWN=$shown python3 -c '
import os, re, subprocess, sys, xml.etree.ElementTree as ElementTree
limits = dict(line.split() for line in os.environ["LIMITS"].splitlines())
with open("build/logs/ctest.log", errors="replace") as said:
    stopped = re.findall(r"^\s*\d+ - (\S+) \(Timeout\)$", said.read(), re.M)
for case in ElementTree.parse("build/logs/stages.xml").iter("testcase"):
    name, status, output = case.get("name"), case.get("status"), case.findtext("system-out") or ""
    if status == "notrun":
        why = output or case.find("skipped").get("message")
        print(f"tests/run.sh: the stage {name} did not run: {why}", file=sys.stderr)
        continue
    log, shown = f"build/logs/{name}.log", os.environ["SHOWN"] + f"/logs/{name}.log"
    with open(log, "w") as kept:
        kept.write(output)
    if status != "fail":
        continue
    if name in stopped:
        print(f"tests/run.sh: the stage {name} was stopped at its time limit, {limits[name]} s (all it said: {shown})", file=sys.stderr)
    else:
        why = subprocess.run(["awk", "-f", "scripts/why.awk", log], capture_output=True, text=True).stdout.strip()
        why = why or "it said nothing"
        # A reason that names a log of its own is followed by the stage log.
        if re.search(r" \(all it said: [^()]*\)$", why):
            print(f"tests/run.sh: the stage {name} failed: {why[:-1]}; all the stage said: {shown})", file=sys.stderr)
        else:
            print(f"tests/run.sh: the stage {name} failed: {why} (all it said: {shown})", file=sys.stderr)
'

# The room the stages took in build/, against the figure the documents give.
kill "$sampler"
wait "$sampler" || true
peak_kb=$(cat build/stages/peak-kb)
said="$shown/ took $((peak_kb * 1024 / 1000000)) MB at its most while the stages ran"
if ((peak_kb * 1024 > room_clone_gb * 1000000000)); then
    echo "tests/run.sh: $said, more than the $room_clone_gb GB that tests/figures gives (room_clone_gb)" >&2
    status=1
else
    echo "tests/run.sh: $said, within the $room_clone_gb GB that tests/figures gives (room_clone_gb)"
fi
exit "$status"
