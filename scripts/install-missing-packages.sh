#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet (as root, or through sudo).
# A package of another architecture, such as wine32:i386, first has that architecture added to dpkg.
set -euo pipefail

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
    missing+=("$package")
    architecture=${package#*:}
    if [[ $package == *:* && $architecture != "$(dpkg --print-architecture)" ]] &&
        ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${as_root[@]}" dpkg --add-architecture "$architecture"
    fi
done
if ((${#missing[@]})); then
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
