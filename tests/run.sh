#!/usr/bin/env bash
# Installs the Debian packages the builds and the tests need, when missing, then builds and tests
# every preset: the Linux program with GCC, with the sanitizers, and with clang, clang-tidy and
# cppcheck; the 32-bit Windows scroller.exe; and the 64-bit Windows build, tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing-packages.sh cmake g++ clang clang-tidy cppcheck valgrind libgtest-dev googletest \
    faketime tmux dpkg-dev groff-base python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64

for preset in default asan clang windows-x86 windows-x64; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
