#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet (as root, or through sudo):
# what doc/screenshot.sh needs beyond the build root.
set -euo pipefail

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    "${as_root[@]}" apt-get update -qq
    echo "Installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
