#!/usr/bin/env bash
# The test command: installs what the builds and the tests need, when missing, builds and tests
# every preset with every test required (tests/configure.sh), then makes the release and checks it
# (tests/reproducible.sh), where the default preset is tested. What it needs of the machine is in
# CONTRIBUTING.md; what each preset and test checks, in tests/README.md.
# With --presets, it only names the presets it builds and tests, one a line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every tested preset of CMakePresets.json, each built and tested here (tests/presets_test.py checks
# that none is missing); the last one from the release's source tarball, by tests/reproducible.sh.
presets=(asan clang linux-arm64 windows-x86 windows-x64)
from_tarball=default
if [[ ${1-} == --presets ]]; then
    printf '%s\n' "${presets[@]}" "$from_tarball"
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
scripts/install-emulation.sh --check # binfmt_misc, where the kernel does not run arm64 or i386 programs yet
# Last, FUSE proved as reprotest uses it, with the few packages that takes: a real mount by the
# releasing user, then undone.
scripts/install-missing-packages.sh disorderfs fuse3 sudo
tests/reproducible.sh --check

# libc6-dbg: valgrind cannot start without the dynamic linker's symbols. disorderfs and fuse3:
# reprotest's shuffled directory order; sudo: its other user; locales-all: its other locale.
# devscripts: hardening-check. shellcheck: the shell scripts' check. strace: the traced pace, and the
# writes the manual page's figures are checked against. rpm, rpmlint, cpio and file: the RPM packages'
# and the static programs' checks. gnupg: the signed release's throwaway key.
scripts/install-missing-packages.sh cmake g++ clang clang-tidy cppcheck valgrind libc6-dbg libgtest-dev googletest \
    faketime tmux strace dpkg-dev groff-base lintian python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 \
    reprotest disorderfs fuse3 sudo locales-all devscripts g++-aarch64-linux-gnu shellcheck rpm rpmlint cpio \
    file gnupg
scripts/install-emulation.sh

for preset in "${presets[@]}"; do
    tests/configure.sh "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

tests/reproducible.sh "$from_tarball"
