#!/usr/bin/env bash
# What README.md and CONTRIBUTING.md tell a newcomer to type, typed on a fresh Debian 12. A minbase
# root, made with debootstrap from the mirror apt uses here, git added, and an ordinary user,
# `newcomer` (made once and kept in build/clean-machine/debian-12), is entered as a container is:
# mount and PID namespaces of its own, its own /proc, /sys and /dev, no /etc/mtab. Each of the four
# runs below gets a fresh copy of it (an overlay, dropped at the end), so that it has exactly the
# packages its document names, and the four run side by side. Each command is read from the
# document itself, in the order it stands there:
# - README.md's build: its packages, then its command, whose program, sped up, writes the whole
#   stream with the pinned digest; there, without GoogleTest, CONTRIBUTING.md's loop must stop
#   with one line saying what to install;
# - README.md's Windows build: its packages, then its command, whose exe is the release's, byte for
#   byte;
# - CONTRIBUTING.md's loop: its packages as root, then its command as the newcomer, in a copy of the
#   sources of their own; and again after a one-line change;
# - CONTRIBUTING.md's release, then README.md's check of the downloads on what it wrote; the root's
#   temporary directories must then be empty. The release is kept in build/clean-machine/dist.
# apt's question before it installs is answered yes, as the newcomer would. The sources are the
# files git tracks, as they stand in the working tree. A command that fails stops the check with
# one line naming the document, the command and the last line it printed; all each run said is in
# build/clean-machine/<run>.log. It leaves no mount, no process and nothing in the temporary
# directory.
# Usage: tests/clean_machine.sh (as root, or through sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
((EUID == 0)) || exec sudo "$0" "$@"
tests=$PWD/tests
# shellcheck source=tests/support.sh
. "$tests/support.sh"

scripts/install-missing-packages.sh debootstrap faketime unzip >/dev/null
here=build/clean-machine
base=$here/debian-12
mkdir -p "$here"
here=$(realpath "$here") base=$(realpath -m "$base")

# The root, made once: debootstrap's minimal Debian 12 from the mirror this machine's apt uses, with
# the same suites (the release, its updates and its security updates), so that it builds with the
# same compilers and libraries as this machine.
if [[ ! -e $base.made ]]; then
    # shellcheck disable=SC2016 # apt's own format
    repository() { apt-get indextargets --format '$(REPO_URI)' "Release: $1" | head -n 1; }
    mirror=$(repository bookworm) security=$(repository bookworm-security)
    [[ -n $mirror ]] || fail "apt here has no source for Debian 12 (bookworm) to make the root from"
    rm -rf "$base" "$base.made"
    debootstrap --variant=minbase --include=git bookworm "$base" "$mirror" >"$here/debootstrap.log" 2>&1 ||
        fail "debootstrap could not make a Debian 12 root: $(tail -n 1 "$here/debootstrap.log") (all it said: $here/debootstrap.log)"
    rm -f "$base/etc/apt/sources.list"
    cat >"$base/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
${security:+
Types: deb
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg}
SOURCES
    echo 'APT::Get::Assume-Yes "true";' >"$base/etc/apt/apt.conf.d/90newcomer-says-yes"
    # As Debian's container images do: dpkg does not wait for each file it unpacks to reach the disk.
    echo force-unsafe-io >"$base/etc/dpkg/dpkg.cfg.d/unsafe-io"
    chroot "$base" useradd --create-home --shell /bin/bash newcomer
    rm -f "$base"/var/cache/apt/archives/*.deb
    touch "$base.made"
fi

# in_root RUN USER COMMAND: runs the bash COMMAND as USER (root or newcomer) in their home in the
# copy of the root named RUN, entered as a container is, with this script's standard input.
in_root() {
    unshare --mount --pid --kill-child --propagation private /bin/bash -c "$(declare -f enter); enter \"\$@\"" \
        enter "$base" "$here/$1" "$2" "$3"
}
# enter BASE COPY USER COMMAND: what in_root runs in its new namespaces, where every mount it makes
# goes with them.
enter() {
    set -e
    local root=$2/root
    mkdir -p "$root" "$2/upper" "$2/work"
    mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/work" "$root"
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
    mount -t tmpfs -o mode=755,nosuid,size=16m dev "$root/dev"
    mknod -m 666 "$root/dev/null" c 1 3
    mknod -m 666 "$root/dev/zero" c 1 5
    mknod -m 666 "$root/dev/full" c 1 7
    mknod -m 666 "$root/dev/random" c 1 8
    mknod -m 666 "$root/dev/urandom" c 1 9
    mknod -m 666 "$root/dev/tty" c 5 0
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    cd "$root"
    mkdir -p .host
    pivot_root . .host
    umount -l /.host
    rmdir /.host
    local home
    home=$(getent passwd "$3" | cut -d: -f6)
    cd /
    # shellcheck disable=SC2016 # the inner shell's own argument
    exec setpriv --reuid="$3" --regid="$3" --init-groups env -i HOME="$home" USER="$3" LOGNAME="$3" \
        TERM=xterm LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c 'cd && eval "$1"' bash "$4"
}

# The sh code blocks of SECTION of the document FILE, in order, each ended by a NUL.
blocks() { # FILE SECTION
    awk -v section="## $2" '
        $0 == section { inside = 1; next }
        /^## / { inside = 0 }
        inside && /^```sh$/ { code = 1; block = ""; next }
        inside && code && /^```$/ { code = 0; printf "%s%c", block, 0; next }
        inside && code { block = block (block == "" ? "" : "\n") $0 }
    ' "$1"
}
# block FILE SECTION N: the Nth of them, or the check fails naming it.
block() {
    local found
    mapfile -d '' -t found < <(blocks "$1" "$2")
    ((${#found[@]} >= $3)) || fail "$1's \"$2\" has no sh block $3 any more"
    echo "${found[$3 - 1]}"
}

# run RUN WHAT USER COMMAND: runs COMMAND as USER in the copy RUN, with all it says in RUN's log; if
# it fails, or has not ended within 30 minutes, the check stops with one line naming WHAT and the
# command, and the last line it printed.
run() {
    local log=$here/$1.log said=$scratch/$1.said
    echo "== $2, as $3: $4" >>"$log"
    timeout 1800 bash -c "$(declare -f in_root enter); base=\$1 here=\$2; in_root \"\${@:3}\"" bash \
        "$base" "$here" "$1" "$3" "$4" </dev/null >"$said" 2>&1 || {
        cat "$said" >>"$log"
        fail "$2: \`$4\` failed: $(why "$said") (all it said: $log)"
    }
    cat "$said" >>"$log"
}
# The line of a failed command's output that says why: its first error, with the line after it
# when it ends in a colon (CMake's "CMake Error at ...:"), else its last line.
why() {
    awk '/[Ee]rror|failed|^E: / { line = $0; if (line ~ /:$/) { getline; sub(/^ +/, ""); line = line " " $0 } print line; found = 1; exit }
         { last = $0 } END { if (!found) print last }' "$1"
}
# The sources a newcomer clones, as the files git tracks stand here, in USER's home in the copy RUN.
sources() { # RUN USER
    git ls-files -z | tar --null --files-from=- -cf - |
        in_root "$1" "$2" 'mkdir scroller && tar -xf - -C scroller && cd scroller && git init -q && git add --all' ||
        fail "the sources could not be put in the $1 root"
}
# A copy's files, seen from here, once its run is over.
files() { echo "$here/$1/upper$2"; }

# The runs and all they started, stopped: their namespaces' processes and mounts go with them.
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }
on_exit() {
    local job pids
    for job in $(jobs -p); do
        mapfile -t pids < <(descendants "$job")
        kill "$job" "${pids[@]}" 2>/dev/null || true
    done
    wait || true
    for copy in readme windows contributing release; do rm -rf "${here:?}/$copy"; done
}
for copy in readme windows contributing release; do rm -rf "${here:?}/$copy" "$here/$copy.log"; done
rm -rf "$here/dist"

readme_build() {
    local started=$SECONDS
    sources readme root
    run readme "README.md's packages" root "$(block README.md "Build it" 1)"
    local command
    command=$(block README.md "Build it" 2)
    [[ $command == *" && build/release/scroller" ]] || fail "README.md's build command no longer runs build/release/scroller"
    run readme "README.md's build" root "cd scroller && ${command% && build/release/scroller}"
    local manual
    manual=$(grep -o 'man -l [^`]*' README.md | cut -d ' ' -f 3)
    [[ -f $(files readme "/root/scroller/$manual") ]] || fail "README.md reads the manual page at $manual, which the build does not leave"
    sped_up "the program README.md builds" "$(libfaketime "$(dpkg --print-architecture)")" "$(files readme /root/scroller/build/release/scroller)" \
        >"$scratch/stream"
    [[ $(sha256sum <"$scratch/stream") == "$stream_sha256  -" ]] ||
        fail "the program README.md builds does not write the pinned stream"
    # README.md's packages bring no GoogleTest: there, CONTRIBUTING.md's loop stops at once, saying in
    # one line what to install.
    local said
    ! said=$(in_root readme root "cd scroller && $(block CONTRIBUTING.md "The loop" 2)" </dev/null 2>&1) ||
        fail "CONTRIBUTING.md's loop passed without GoogleTest"
    grep -qx '  The tests need GoogleTest: on Debian, apt-get install libgtest-dev' <<<"$said" ||
        fail "CONTRIBUTING.md's loop without GoogleTest does not say in one line to install libgtest-dev: $(tail -n 1 <<<"$said")"
    echo "ok: README.md's packages and build command on a fresh Debian 12; its program writes the pinned stream; without GoogleTest the loop says what to install ($((SECONDS - started)) s)"
}
windows_build() {
    local started=$SECONDS
    sources windows root
    run windows "README.md's packages for Windows" root "$(block README.md "Build it" 3)"
    run windows "README.md's Windows build" root "cd scroller && $(block README.md "Build it" 4)"
    echo "ok: README.md's packages and build command for Windows on a fresh Debian 12 ($((SECONDS - started)) s)"
}
contributing_loop() {
    run contributing "CONTRIBUTING.md's packages" root "$(block CONTRIBUTING.md "The loop" 1)"
    sources contributing newcomer
    local started=$SECONDS first
    run contributing "CONTRIBUTING.md's loop" newcomer "cd scroller && $(block CONTRIBUTING.md "The loop" 2)"
    first=$((SECONDS - started)) started=$SECONDS
    run contributing "CONTRIBUTING.md's loop after a change" newcomer \
        "cd scroller && echo '// a change' >>src/scroll.cpp && $(block CONTRIBUTING.md "The loop" 2)"
    # Without libfaketime and strace, configure names the tests it leaves out, in so many words.
    grep -q '^-- Not run here, for want of a tool (every other test runs): .*(no libfaketime' "$here/contributing.log" ||
        fail "CONTRIBUTING.md's loop did not name the tests it left out as CONTRIBUTING.md says"
    echo "ok: CONTRIBUTING.md's packages, then its loop as an ordinary user on a fresh Debian 12: $first s, and $((SECONDS - started)) s after a one-line change"
}
release() {
    local started=$SECONDS
    sources release root
    local command
    command=$(block CONTRIBUTING.md "Release it" 1 | head -n 1)
    command=${command%%#*}
    command=${command%"${command##*[! ]}"} # without its comment
    run release "CONTRIBUTING.md's release" root "cd scroller && $command"
    run release "README.md's check of the downloads" root "cd scroller/dist && $(block README.md "Install it" 1)"
    # shellcheck disable=SC2016 # the root's shell's own
    run release "the release's leftovers" root \
        'left=$(find /tmp /var/tmp -mindepth 1 -printf "%p "); [ -z "$left" ] || { echo "left in the temporary directories: $left"; exit 1; }'
    cp -r "$(files release /root/scroller/dist)" "$here/dist"
    echo "ok: CONTRIBUTING.md's release on a fresh Debian 12: $(sed -n '$=' "$here/dist/SHA256SUMS") files, each as SHA256SUMS says, and nothing left in /tmp or /var/tmp ($((SECONDS - started)) s)"
}

# The four side by side; the first that fails stops the others.
for check in readme_build windows_build contributing_loop release; do "$check" & done
for _ in 1 2 3 4; do wait -n || exit 1; done

unzip -p "$here/dist"/scroller-*-win32.zip '*/bin/scroller.exe' >"$scratch/released.exe"
cmp "$(files windows /root/scroller/build/windows-x86-release/scroller.exe)" "$scratch/released.exe" ||
    fail "the exe README.md's Windows build makes is not the release's"
echo "ok: README.md's build and Windows build, CONTRIBUTING.md's loop and release, each on its own fresh root; the exe is the release's"
