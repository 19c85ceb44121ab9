#!/usr/bin/env bash
# Runs a command in the build root, the Debian that scripts/build-root.list names, in the sources
# (/src there), so that every build, test and release gives the same result on any Linux host. The
# root is made the first time with mmdebstrap and kept in the user's cache directory for every clone
# of the project; a change to that list, to the platforms (platforms), which add their cross
# compilers and libraries, or to how a root is made, makes it anew. It is entered read-only: a
# command there writes in the sources, whose build/ is build/in-root/ here, and in temporary
# directories that go with it.
# What it needs of the host, it checks first, and names with the command that provides it.
# Usage: scripts/build-root.sh [COMMAND [ARGUMENT...]]   (a shell, without one)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -e /etc/scroller-build-root ]]; then # here already
    cd "$top"
    exec "${@:-bash}"
fi
# shellcheck source=scripts/roots.sh
. "$top/scripts/roots.sh"
# shellcheck source=tests/figures
. "$top/tests/figures"

need() # what is missing, the command that provides it, the command that shows it is there
{
    "${@:3}" >/dev/null 2>&1 || { echo "scripts/build-root.sh: no $1 here: $2" >&2; exit 1; }
}
need mmdebstrap "sudo scripts/prepare-host.sh (or apt-get install mmdebstrap uidmap, as root)" command -v mmdebstrap
need bubblewrap "sudo scripts/prepare-host.sh (or apt-get install bubblewrap, as root)" command -v bwrap
if ((EUID != 0)); then
    # shellcheck disable=SC2016 # the inner shell's own
    need "subordinate ids for $(id -un)" "sudo scripts/prepare-host.sh gives them" \
        bash -c 'for file in /etc/subuid /etc/subgid; do grep -q "^\($1\|$2\):" "$file" || exit 1; done' bash "$(id -un)" "$(id -u)"
fi
# Entered as the build root is: in a PID namespace with a /proc of its own, which a user namespace
# cannot mount where this machine's /proc has parts of itself hidden, as a container's often has.
need "user namespaces with a /proc of their own" "a chroot allows none (a container entered with pivot_root does); where the kernel closes them to users, sysctl kernel.unprivileged_userns_clone=1, as root; in a container whose /proc hides parts of itself (/proc/irq, /proc/bus), its root first unmounts the mounts over parts of /proc (those findmnt -R /proc lists below it), or runs this in a clone of its own" \
    unshare "${as_root_of_namespace[@]}" bwrap --ro-bind / / --unshare-pid --proc /proc true

# Its suite and packages, and the platforms' processors: each Linux one adds its cross compiler and,
# where the suite has its packages, its C and C++ libraries and libfaketime; each Windows one its
# mingw-w64 compiler.
mapfile -t list < <(sed 's/#.*//; /^ *$/d' "$top/scripts/build-root.list")
read -r _ suite <<<"${list[0]}"
read -r _ later_suite <<<"${list[1]}"
read -r -a packages <<<"${list[*]:2}"
linux=$("$top/scripts/platforms.sh" linux)
windows=$("$top/scripts/platforms.sh" windows)
mapfile -t processors < <(cut -s -d " " -f 2 <<<"$linux")
while read -r _ processor _; do [[ -z $processor ]] || packages+=("g++-mingw-w64-${processor//_/-}"); done <<<"$windows"
native=$(dpkg --print-architecture)
mapfile -t architectures < <(echo "$native"; printf '%s\n' "${packages[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u)
# shellcheck disable=SC2016 # the root's own shell's
set_up='set -e
unset APT_CONFIG # mmdebstrap'"'"'s own, which knows of no architecture added here
for arch in '"${processors[*]}"'; do
    [ "$arch" != '"$native"' ] || continue
    gnu_type=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    packages="$packages g++-$(echo "$gnu_type" | tr _ -)"
    if sed -n "s/^Architectures://p" /var/lib/apt/lists/*_InRelease | grep -qw "$arch"; then
        dpkg --add-architecture "$arch"
        packages="$packages libc6:$arch libstdc++6:$arch libfaketime:$arch"
    else # unpacked with their packages, off which a .deb'"'"'s dependencies are read
        mmdebstrap --quiet --variant=extract --architectures="$arch" --include=libc6,libstdc++6,libfaketime \
            --skip=cleanup/apt/cache '"$later_suite"' "/opt/$gnu_type" http://deb.debian.org/debian
        # QEMU looks for every file there first: nothing but the libraries, and their packages.
        rm -rf "/opt/$gnu_type/dev" "/opt/$gnu_type/etc" "/opt/$gnu_type/tmp" "/opt/$gnu_type/var/lib" "/opt/$gnu_type/var/log"
        [ -e "/opt/$gnu_type/lib" ] || ln -s usr/lib "/opt/$gnu_type/lib"
    fi
done
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages'
# shellcheck disable=SC2016 # the hook's own
finish='mkdir "$1/src" "$1/var/cache/scroller"
touch "$1/etc/scroller-build-root" "$1/etc/resolv.conf"
ln -sf ../proc/self/mounts "$1/etc/mtab"
echo scroller-build-root >"$1/etc/hostname"
printf "127.0.0.1 localhost\n127.0.1.1 scroller-build-root reprotest-capture-hostname\n" >"$1/etc/hosts"
chroot "$1" useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin scroller-releaser'
key=$(printf '%s\n' "${list[@]}" "${packages[*]}" "${processors[*]}" "$set_up" "$finish" "$(declare -f make_root)" | sha256sum | cut -c 1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/scroller
root=$cache/build-root-$key
mkdir -p "$cache" "$top/build/in-root"
# One at a time makes a root; each run holds its root's lock while it is in there, and a root that
# another list made is removed once no run is in there.
exec {lock}>"$cache/lock"
flock "$lock"
for old in "$cache"/build-root-*/; do
    old=${old%/}
    [[ -d $old && $old != "$root" ]] || continue
    exec {in_use}>"$old.lock"
    ! flock -n "$in_use" || { remove_root "$old"; rm "$old.lock"; }
    exec {in_use}>&-
done
if [[ ! -d $root ]]; then
    echo "Making the build root, once, in $root (some minutes; all it says: $cache/build-root.log)" >&2
    make_root "$root" "$suite" --variant=apt --architectures="$(IFS=,; echo "${architectures[*]}")" \
        --include="$(IFS=,; echo "${packages[*]}")" --chrooted-customize-hook="$set_up" --customize-hook="$finish" \
        http://deb.debian.org/debian >"$cache/build-root.log" 2>&1 ||
        { echo "scripts/build-root.sh: mmdebstrap could not make the build root: $(awk -f "$top/scripts/why.awk" "$cache/build-root.log") (all it said: $cache/build-root.log)" >&2; exit 1; }
    # The room the test command checks for it first (tests/run.sh): a root that takes more goes,
    # until the figure is set anew.
    mb=$(($(du -sk "$root" | cut -f 1) * 1024 / 1000000))
    echo "Made the build root: $mb MB, of the $room_root_gb GB that room_root_gb in tests/figures gives it" >&2
    if ((mb > room_root_gb * 1000)); then
        remove_root "$root"
        echo "scripts/build-root.sh: the build root took $mb MB, more than the $room_root_gb GB that room_root_gb in tests/figures gives it, and is removed: set the figure anew (CONTRIBUTING.md, \"Test everything\")" >&2
        exit 1
    fi
fi
exec {in_use}>"$root.lock"
flock -s "$in_use"
flock -u "$lock"
enter_root "$root" "" root /src "$top:/src" "$top/build/in-root:/src/build" "$cache:/var/cache/scroller" -- "${@:-bash}"
