#!/usr/bin/env bash
# Gives this machine, as root, what the test command needs of it, for the user who runs the test
# command (sudo's, or root): Debian's mmdebstrap (which makes the roots), bubblewrap (which enters
# them), uidmap (which maps an ordinary user's subordinate ids) and qemu-user-static; QEMU's user
# mode registered with the kernel, with its F flag, for each Linux platform's processor (platforms)
# that the kernel does not run itself (as systemd registers them at boot, where it runs),
# binfmt_misc mounted where it is not (a container's registrations are the host's); FUSE open to
# every user (as udev leaves /dev/fuse, where it runs; reprotest's shuffled directories take it, as
# the roots' users; in a container given the host's /dev/fuse, that is the host's); and, for an
# ordinary user, subordinate ids. What is there already it leaves as it is; the kernel's part lasts
# until the next boot.
# Usage: sudo scripts/prepare-host.sh (or, as root, scripts/prepare-host.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
((EUID == 0)) || { echo "scripts/prepare-host.sh: it changes the machine: run it as root, or with sudo" >&2; exit 1; }

missing=()
for package in mmdebstrap bubblewrap uidmap qemu-user-static; do
    [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == 'install ok installed' ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    apt-get update -qq
    # Asking nothing, and without debconf's warnings (where apt-utils is missing, as on a minimal
    # Debian, that it delays configuring the packages); apt's and dpkg's errors still show.
    DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ -e /proc/sys/fs/binfmt_misc/register ]] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
linux=$(scripts/platforms.sh linux)
while read -r platform _ _ _ qemu; do
    [[ -x /usr/bin/$qemu-static ]] ||
        { echo "scripts/prepare-host.sh: $platform's runner $qemu is none of QEMU's (platforms)" >&2; exit 1; }
    conf=/usr/lib/binfmt.d/$qemu.conf
    [[ -e $conf ]] || continue # qemu-user-static has none for a processor the kernel runs itself
    [[ -e /proc/sys/fs/binfmt_misc/$qemu ]] || cat "$conf" >/proc/sys/fs/binfmt_misc/register
done <<<"$linux"

[[ -c /dev/fuse ]] || modprobe fuse
[[ $(stat -c %a /dev/fuse) == 666 ]] || chmod 0666 /dev/fuse
user=${SUDO_USER:-root}
if [[ $user != root ]]; then
    for file in /etc/subuid /etc/subgid; do
        grep -q "^$user:" "$file" 2>/dev/null && continue
        # The next 65,536 ids after every range given so far.
        first=$(awk -F: 'BEGIN { next_id = 100000 } $2 + $3 > next_id { next_id = $2 + $3 } END { print next_id }' "$file" 2>/dev/null || echo 100000)
        option=--add-subuids
        [[ $file == /etc/subuid ]] || option=--add-subgids
        usermod "$option" "$first-$((first + 65535))" "$user"
    done
fi
