#!/usr/bin/env bash
# Installs the Debian packages the builds and the tests need, when missing, then builds and tests
# every preset: the Linux program with GCC, with the sanitizers, and with clang, clang-tidy and
# cppcheck; the 32-bit Windows scroller.exe; and the 64-bit Windows build, tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=(cmake g++ clang clang-tidy cppcheck valgrind libgtest-dev googletest faketime tmux
        g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing ${missing[*]}"
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for preset in default asan clang windows-x86 windows-x64; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
