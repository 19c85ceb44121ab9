# shellcheck shell=bash
# Making and entering a Debian root: the build root (scripts/build-root.sh) and the fresh machines
# the documents are tried on (tests/clean_machine.sh). Sourced, with bash. A root is entered as an
# ordinary user who has subordinate ids, in a user namespace that maps them (as root, without one).

# chroot and the like, where an ordinary user's PATH leaves them out.
PATH=$PATH:/usr/sbin:/sbin

# The namespaces a root is entered and made in: as root, none of its own; else one that maps root
# to this user and every other id to the user's subordinate ids.
as_root_of_namespace=()
((EUID == 0)) || as_root_of_namespace=(--map-root-user --map-auto)

# make_root DIRECTORY SUITE [MMDEBSTRAP_OPTION...] [MIRROR...]: makes DIRECTORY a root of Debian's
# SUITE from the mirrors given (each a URL or a sources.list line), as mmdebstrap makes it with the
# options given, every file of it the user's, as root's where it is entered: so that the user reads
# and removes all of it, as any other directory of theirs. The root is put together beside
# DIRECTORY and takes its place only once whole. Device files are left out: entering makes /dev.
make_root() {
    local directory=$1 suite=$2
    shift 2
    local options=() mirrors=() argument as_user_alone=()
    ((EUID == 0)) || as_user_alone=(--map-root-user) # the user as root, and no other id
    for argument; do
        if [[ $argument == --* ]]; then options+=("$argument"); else mirrors+=("$argument"); fi
    done
    unshare "${as_root_of_namespace[@]}" rm -rf "$directory.part"
    mkdir -p "$directory.part"
    local status=0
    mmdebstrap --quiet --skip=output/mknod "${options[@]}" "$suite" - "${mirrors[@]}" |
        unshare "${as_user_alone[@]}" tar -x --no-same-owner --exclude='./dev/?*' -C "$directory.part" ||
        status=$?
    if ((status != 0)); then
        unshare "${as_root_of_namespace[@]}" rm -rf "$directory.part"
        return "$status"
    fi
    mv "$directory.part" "$directory"
}

# remove_root DIRECTORY: removes a root, whoever its files belong to.
remove_root() { unshare "${as_root_of_namespace[@]}" rm -rf "$1"; }

# enter_root ROOT WRITABLE USER DIRECTORY [HOST_PATH:PATH...] -- COMMAND [ARGUMENT...]: runs COMMAND
# as USER in DIRECTORY of ROOT (given "", in USER's home), entered as a container is: in mount, PID
# and host name namespaces of its own, with its own /proc, /dev and /run, the host's name servers,
# and each HOST_PATH at PATH. WRITABLE "writable" leaves the root writable, as a machine is; ""
# makes it read-only, and USER's home, /tmp and /var/tmp temporary directories that go with it. It takes the place of the shell it is called in (exec), so that a
# signal that stops it stops COMMAND and everything COMMAND started.
enter_root() {
    local settings=("${@:1:4}")
    shift 4
    local binds=()
    while [[ $1 != -- ]]; do binds+=("$1"); shift; done
    shift
    exec unshare "${as_root_of_namespace[@]}" --mount --pid --uts --fork --kill-child --propagation private \
        /bin/bash -c "$(declare -f inside_namespaces); inside_namespaces \"\$@\"" bash \
        "${settings[@]}" "${#binds[@]}" "${binds[@]}" "$@"
}

# What enter_root runs in its new namespaces, where every mount it makes goes with them.
inside_namespaces() {
    set -e
    local root=$1 writable=$2 user=$3 directory=$4 count=$5
    local binds=("${@:6:count}")
    shift $((5 + count))
    mount --bind "$root" "$root"
    [[ $writable ]] || mount -o remount,bind,ro "$root"
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
    local node
    for node in null zero full random urandom tty fuse; do
        [[ -e /dev/$node ]] || continue
        # FUSE open to every user of the root, as udev leaves it, whatever this machine's mode:
        # a node of its own where this is the machine's root, who may make one.
        if [[ $node == fuse ]]; then
            local major minor
            read -r major minor < <(stat -c '%t %T' /dev/fuse)
            ! mknod -m 666 "$root/dev/fuse" c $((16#$major)) $((16#$minor)) 2>/dev/null || continue
        fi
        touch "$root/dev/$node"
        mount --bind "/dev/$node" "$root/dev/$node"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    # Temporary directories: a read-only root's go with it; a writable root keeps its own, as a
    # machine does.
    local temporary
    for temporary in tmp var/tmp run; do
        [[ $writable && $temporary != run ]] || mount -t tmpfs -o mode=1777,nosuid,nodev "$temporary" "$root/$temporary"
    done
    [[ ! -e /etc/resolv.conf ]] || mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
    local bind
    for bind in "${binds[@]}"; do mount --rbind "${bind%%:*}" "$root/${bind#*:}"; done
    # A read-only root's own host name, which its /etc/hosts names (set by its own hostname command:
    # the user namespace's root may set it, not write /proc's file).
    [[ $writable ]] || chroot "$root" hostname --file /etc/hostname
    # The environment of a new login, with the project's own settings, CI's and the number of jobs
    # carried in. In a read-only root, the home is a temporary directory too.
    local home name environment=()
    home=$(chroot "$root" getent passwd "$user" | cut -d: -f6)
    [[ $writable ]] || mount -t tmpfs -o mode=700,nosuid,nodev home "$root$home"
    for name in $(compgen -e); do
        [[ ! $name =~ ^(SCROLLER_.*|CI|SOURCE_DATE_EPOCH|CMAKE_BUILD_PARALLEL_LEVEL|CTEST_PARALLEL_LEVEL)$ ]] || environment+=("$name=${!name}")
    done
    # The first process of the namespace, this shell, waits for COMMAND, and for whatever COMMAND
    # leaves behind.
    # shellcheck disable=SC2016 # the inner shell's own
    chroot "$root" setpriv --reuid="$user" --regid="$user" --init-groups env -i HOME="$home" USER="$user" \
        LOGNAME="$user" TERM="${TERM:-xterm}" LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        "${environment[@]}" bash -c 'cd "$1" && shift && exec "$@"' bash "${directory:-$home}" "$@"
}
