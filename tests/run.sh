#!/usr/bin/env bash
# The test command. In the build root (scripts/build-root.sh, which makes it the first time), CTest
# runs its stages (tests/stages), side by side: the workflow of every tested preset (configure,
# build, test, with warnings as errors and every test required), the documents' commands typed on
# fresh Debian 12 and 13 machines, and the release, made twice and checked. What it needs of the host, it checks first, and names with the command that provides it;
# it changes nothing on the host: what it keeps is in the user's cache directory and in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

qemu="apt-get install qemu-user-static, as root, registers QEMU's user mode with the kernel for them, \
with the F flag (CONTRIBUTING.md says more)"
if [[ ! -e /etc/scroller-build-root ]]; then
    # FUSE, which reprotest's shuffled file system takes, open to this user.
    { [[ -c /dev/fuse ]] && : <>/dev/fuse; } 2>/dev/null ||
        { echo "tests/run.sh: no FUSE here for $(id -un) (/dev/fuse): modprobe fuse, as root; a container needs it passed in" >&2; exit 1; }
    # QEMU's user mode, registered with the kernel for other processors' programs (checked for each
    # processor in the build root).
    [[ -e /proc/sys/fs/binfmt_misc/status ]] ||
        { echo "tests/run.sh: binfmt_misc is not mounted here, so QEMU's registrations cannot be seen: mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc, as root (CONTRIBUTING.md says more)" >&2; exit 1; }
    compgen -G '/proc/sys/fs/binfmt_misc/qemu-*' >/dev/null ||
        { echo "tests/run.sh: no other processor's programs run here: $qemu" >&2; exit 1; }
    exec scripts/build-root.sh tests/run.sh
fi

# The build root stays as it was made: nothing a run does is kept there.
! touch /etc/scroller-build-root 2>/dev/null || { echo "tests/run.sh: the build root is writable" >&2; exit 1; }

# Each Linux processor of the presets that the kernel does not run itself, run through QEMU's user
# mode: registered with the kernel with the F flag, it is found from inside the build root too.
mapfile -t cpus < <(cmake -P cmake/linux_cpus.cmake)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for cpu in "${cpus[@]}"; do
    read -r _ arch _ <<<"$cpu"
    gnu_type=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    "$gnu_type-gcc" -static -x c -o "$scratch/$arch" - <<<'int main(void) { return 42; }'
    status=0
    "$scratch/$arch" 2>/dev/null || status=$?
    ((status == 42)) || {
        echo "tests/run.sh: $arch programs do not run here: $qemu" >&2
        exit 1
    }
done

rm -rf "$scratch"
cmake -S tests/stages -B build/stages >/dev/null
# Two stages for each processor: each that keeps one busy counts for two (tests/stages).
exec ctest --test-dir build/stages --output-on-failure --parallel $((2 * $(nproc)))
