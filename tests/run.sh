#!/usr/bin/env bash
# Installs what the builds and the tests need, when missing, then builds and tests every preset: the
# Linux program with GCC, with the sanitizers, and with clang, clang-tidy and cppcheck; the program
# for 64-bit ARM Linux, tested under QEMU; scroller.exe for 32-bit and 64-bit Windows, tested under
# Wine. Every test must run: a tool missing fails the
# configure. Last, it makes the release twice, from git and from its own tarball, checks that it
# comes out byte for byte the same, and there builds and tests the default preset
# (tests/reproducible.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# libc6-dbg: valgrind cannot start without the dynamic linker's symbols. disorderfs and fuse3:
# reprotest's shuffled directory order; sudo: its other user; locales-all: its other locale.
# devscripts: hardening-check. strace: the writes the manual page's figures are checked against.
scripts/install-missing-packages.sh cmake g++ clang clang-tidy cppcheck valgrind libc6-dbg libgtest-dev googletest \
    faketime tmux strace dpkg-dev groff-base lintian python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 \
    reprotest disorderfs fuse3 sudo locales-all devscripts g++-aarch64-linux-gnu
scripts/install-emulation.sh

# The default preset is built and tested from the release's source tarball, by tests/reproducible.sh.
for preset in asan clang linux-arm64 windows-x86 windows-x64; do
    cmake --preset "$preset" -D SCROLLER_REQUIRE_ALL_TESTS=ON
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

tests/reproducible.sh
