#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing, then builds everything
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=(cmake g++ libgtest-dev faketime tmux)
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

cmake --preset default
cmake --build --preset default
ctest --preset default
