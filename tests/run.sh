#!/usr/bin/env bash
# Installs what the builds and the tests need, when missing, then builds and tests every preset: the
# Linux program with GCC, with the sanitizers, and with clang, clang-tidy and cppcheck; the 32-bit
# Windows scroller.exe, tested under 32-bit Wine; and the 64-bit Windows build. Last, it builds the
# shipped artifacts twice and checks that they come out byte for byte the same.
set -euo pipefail
cd "$(dirname "$0")/.."

# libc6-dbg: valgrind cannot start without the dynamic linker's symbols.
scripts/install-missing-packages.sh cmake g++ clang clang-tidy cppcheck valgrind libc6-dbg libgtest-dev googletest \
    faketime tmux dpkg-dev groff-base lintian python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64
scripts/install-wine32.sh

for preset in default asan clang windows-x86 windows-x64; do
    cmake --preset "$preset" -D SCROLLER_REQUIRE_ALL_TESTS=ON
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

tests/reproducible.sh
