#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet (as root, or through sudo).
# A package of another architecture, such as wine32:i386, first has that architecture added to dpkg.
# With --download, it installs nothing: it puts each package, of another architecture, in apt's
# cache (/var/cache/apt/archives) unless one is there already, where it need not be installable
# beside this machine's own (Debian 12's long-term support updates some architectures only).
set -euo pipefail

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
download=false
[[ ${1-} != --download ]] || { download=true; shift; }
missing=()
for package in "$@"; do
    architecture=${package#*:}
    if $download; then
        compgen -G "/var/cache/apt/archives/${package%%:*}_*_$architecture.deb" >/dev/null && continue
    else
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
    fi
    missing+=("$package")
    if [[ $package == *:* && $architecture != "$(dpkg --print-architecture)" ]] &&
        ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${as_root[@]}" dpkg --add-architecture "$architecture"
    fi
done
if ((${#missing[@]})); then
    "${as_root[@]}" apt-get update -qq
    if $download; then
        echo "Downloading ${missing[*]}"
        # shellcheck disable=SC2016 # the inner shell's own arguments
        "${as_root[@]}" sh -c 'cd /var/cache/apt/archives && apt-get download -qq "$@" 2>&1 | grep -v "^W: Download is performed unsandboxed" || true
            for package in "$@"; do ls "${package%%:*}"_*_"${package#*:}".deb >/dev/null || exit 1; done' sh "${missing[@]}"
    else
        echo "Installing ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi
