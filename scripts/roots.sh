#!/usr/bin/env bash
# Making the build root (scripts/build-root.sh), and entering it or a fresh machine the documents
# are tried on (tests/clean_machine.sh, which makes its own with mmdebstrap). Sourced, with bash, or run as a command that
# calls one of its functions (scripts/roots.sh FUNCTION ARGUMENT...), as `timeout` runs it. A root is
# entered as an ordinary user who has subordinate ids, in a user namespace that maps them (as root,
# without one).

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
# as USER in DIRECTORY of ROOT (given "", in USER's home), entered as a container is, by bubblewrap:
# in PID and host name namespaces of its own, with its own /proc, /dev (the host's FUSE in it, which
# reprotest's shuffled directories take), /dev/shm and /run, the host's name servers, and each
# HOST_PATH at PATH. WRITABLE "writable" leaves the root writable, as a machine is; "" makes it
# read-only, and USER's home, /tmp and /var/tmp temporary directories that go with it. Its root keeps
# every capability (mmdebstrap, reprotest and chroot run there); another user none but, in the
# read-only root alone, the one FUSE's mount takes (below). It takes the
# place of the shell it is called in (exec), and all in the root dies with it: a signal that stops it
# stops COMMAND and everything COMMAND started.
enter_root() {
    local root=$1 writable=$2 user=$3 directory=$4
    shift 4
    local home hostname name options=(--clearenv) # before the --setenv options: bwrap sets them in order
    home=$(awk -F: -v user="$user" '$1 == user { print $6 }' "$root/etc/passwd")
    # Temporary directories: a read-only root's go with it; a writable root keeps its own, as a
    # machine does.
    if [[ $writable ]]; then
        options+=(--bind "$root" /)
    else
        options+=(--ro-bind "$root" / --perms 1777 --tmpfs /tmp --perms 1777 --tmpfs /var/tmp --perms 700 --tmpfs "$home")
    fi
    options+=(--dev /dev --dev-bind-try /dev/fuse /dev/fuse --perms 1777 --tmpfs /dev/shm --proc /proc
        --ro-bind /sys /sys --perms 755 --tmpfs /run --ro-bind-try /etc/resolv.conf /etc/resolv.conf)
    while [[ $1 != -- ]]; do options+=(--bind "${1%%:*}" "${1#*:}"); shift; done
    shift
    # Its own host name, which its /etc/hosts names.
    hostname=$(cat "$root/etc/hostname" 2>/dev/null) || true
    [[ -z $hostname ]] || options+=(--hostname "$hostname")
    # In the read-only root, the build root, every user keeps the capability FUSE's mount takes:
    # reprotest's other user mounts its shuffled directories (disorderfs) there, and fusermount3's
    # setuid gains nothing under bubblewrap, which sets no_new_privs.
    local keeps=()
    [[ $writable ]] || keeps=(--inh-caps=+sys_admin --ambient-caps=+sys_admin --securebits=+no_setuid_fixup)
    # The environment of a new login, with the project's own settings, CI's and the number of jobs
    # carried in.
    for name in $(compgen -e); do
        [[ ! $name =~ ^(SCROLLER_.*|CI|SOURCE_DATE_EPOCH|CMAKE_BUILD_PARALLEL_LEVEL|CTEST_PARALLEL_LEVEL)$ ]] || options+=(--setenv "$name" "${!name}")
    done
    exec unshare "${as_root_of_namespace[@]}" bwrap "${options[@]}" --unshare-pid --unshare-uts --die-with-parent \
        --cap-add ALL --chdir "${directory:-$home}" --setenv HOME "$home" --setenv USER "$user" \
        --setenv LOGNAME "$user" --setenv TERM "${TERM:-xterm}" --setenv LANG C.UTF-8 \
        --setenv PATH /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        setpriv --reuid="$user" --regid="$user" --init-groups "${keeps[@]}" "$@"
}

[[ ${BASH_SOURCE[0]} != "$0" ]] || "$@"
