#!/usr/bin/env bash
# The source as Debian builds it: the release's source tarball (scripts/release.sh's, made here) as
# scroller_<version>.orig.tar.gz, with the packaging/debian it holds as its debian/, made a source
# package by dpkg-source, then built by sbuild in a fresh Debian 12 chroot, a tarball that
# mmdebstrap makes, entered in a user namespace of sbuild's own (--chroot-mode=unshare), as a user
# without root and with no network while it builds (sbuild's own); and lintian on the source
# package and on what the build made. It passes only if the build passed, its log shows the tests
# CTest ran there all passing, and lintian reports nothing: no error, warning or note.
# A step that fails stops it with one line naming the step and the line that says why; all the steps
# said is in build/sbuild/sbuild.log, the build's own log beside it (build/in-root/sbuild/ outside
# the build root). It runs in the build root, as its root.
# Usage: tests/sbuild.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tests=$PWD/tests
# shellcheck source=tests/support.sh
. "$tests/support.sh"
here=$PWD/build/sbuild
log=$here/sbuild.log
# sbuild's chroot is unpacked in build/, on the disk, not in the build root's /tmp, which is memory.
rm -rf "$here"
mkdir -p "$here/tmp"
: >"$log"
started=$SECONDS

# step WHAT COMMAND...: runs COMMAND with all it says in the log; if it fails, one line naming WHAT
# and the line of its output that says why.
step() {
    local said=$scratch/said status=0
    echo "== $1" >>"$log"
    "${@:2}" >"$said" 2>&1 || status=$?
    cat "$said" >>"$log"
    ((status == 0)) || fail "$1 failed: $(awk -f "$why" "$said") (all it said: $(shown "$log"))"
}
why=$PWD/scripts/why.awk

read -r version _ < <(cmake -P cmake/release_date.cmake)
step "making the source tarball (scripts/release.sh source)" scripts/release.sh --unsigned source
mv "build/release.made/scroller-$version.tar.gz" "$here/scroller_$version.orig.tar.gz"
rm -rf build/release.made
cd "$here"

# The source package: the tarball unpacked, with its packaging/debian as debian/, for the Debian
# version of packaging/debian/changelog's top entry, which must be of the release's own.
step "unpacking the source tarball" tar -xzf "scroller_$version.orig.tar.gz"
tree=$here/scroller-$version
[[ -d $tree/packaging/debian ]] || fail "the source tarball holds no packaging/debian"
cp -r "$tree/packaging/debian" "$tree/debian"
debian_version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
[[ ${debian_version%-*} == "$version" ]] ||
    fail "packaging/debian/changelog's top entry is for $debian_version, not for the release, $version: it needs an entry for $version-1"
step "making the source package (dpkg-source -b)" dpkg-source -b "scroller-$version"
dsc=$here/scroller_$debian_version.dsc

# The chroot: Debian 12 as its release left it, as the build root is, with what sbuild needs to
# build a package.
step "making the Debian 12 chroot (mmdebstrap)" mmdebstrap --quiet --variant=buildd --skip=output/mknod \
    bookworm "$here/bookworm.tar" http://deb.debian.org/debian

# sbuild runs as the build root's root, and builds as its own user, sbuild, not as root. What its
# namespace needs of the build root is given in a mount namespace of sbuild's alone: root's
# subordinate ids, which it maps (those the build root is entered with beyond root's own, or,
# entered by the host's root, a block of unused ones); and a /proc uncovered, since the kernel lets a
# user namespace mount a /proc of its own only where one is wholly visible, and bubblewrap covers
# parts of the build root's, read-only.
for ids in uid gid; do
    range=$(awk '$1 == 0 && $3 == 4294967295 { print "100000:65536"; exit } $1 != 0 { print $1 ":" $3; exit }' "/proc/self/${ids}_map")
    [[ $range ]] || fail "the build root maps no ${ids}s beyond root's, which sbuild's namespace needs: $(tr '\n' ' ' <"/proc/self/${ids}_map")"
    echo "root:$range" >"$here/sub$ids"
done
# shellcheck disable=SC2016 # its own shell's
in_namespace='mount --bind "$1/subuid" /etc/subuid && mount --bind "$1/subgid" /etc/subgid || exit
for covered in $(findmnt --raw --noheadings --output TARGET | grep "^/proc/" | sort -r); do umount "$covered" || exit; done
shift
exec "$@"'
cat >"$here/sbuild.conf" <<EOF
\$build_user = 'sbuild';
\$unshare_tmpdir_template = '$here/tmp/chroot.XXXXXXXXXX';
1;
EOF
architecture=$(dpkg --print-architecture)
build_log=$here/scroller_${debian_version}_$architecture.build
sbuild=(unshare --mount sh -c "$in_namespace" sh "$here" env SBUILD_CONFIG="$here/sbuild.conf" TMPDIR="$here/tmp"
    sbuild --chroot-mode=unshare --chroot="$here/bookworm.tar" --dist=bookworm --no-run-lintian
    --jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" --build-dir="$here" --nolog "$dsc")
status=0
"${sbuild[@]}" >"$build_log" 2>&1 || status=$?
rm -rf "$here/bookworm.tar" "$here/tmp" # the chroot, made anew for each build
echo "== the build (sbuild): all it said is in $(shown "$build_log")" >>"$log"
((status == 0)) || fail "the build (sbuild) failed: $(awk -f "$why" "$build_log") (all it said: $(shown "$build_log"))"
tests_passed=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$build_log")
[[ $tests_passed ]] ||
    fail "the build's log shows no CTest run with every test passed, \"100% tests passed, 0 tests failed out of N\" (all it said: $(shown "$build_log"))"
# Every group of tests ran there, with the tools packaging/debian/control's Build-Depends name, but
# the fresh machines' time limit, whose bubblewrap needs subordinate ids that a build has not.
left_out=$(awk '/Tests not run here, for want of a tool/ { listed = 1; next } listed && /^ \* / { print substr($0, 4); next } { listed = 0 }' "$build_log" |
    grep -v "^the fresh machines' time limit, " | paste -s -d ';' -) || true
[[ -z $left_out ]] ||
    fail "the build left out $left_out: packaging/debian/control's Build-Depends should name what it lacks (all it said: $(shown "$build_log"))"

# lintian on the source package and on what the build made, as a user, its notes too: nothing to
# report.
changes=$here/scroller_${debian_version}_$architecture.changes
status=0
setpriv --reuid=scroller-releaser --regid=scroller-releaser --clear-groups \
    lintian --display-info --fail-on=error,warning,info "$dsc" "$changes" >"$scratch/lintian" 2>&1 || status=$?
{ echo "== lintian"; cat "$scratch/lintian"; } >>"$log"
[[ $status == 0 && ! -s $scratch/lintian ]] ||
    fail "lintian, which must report nothing on the packages, reports $(grep -c . "$scratch/lintian"): the first, $(head -n 1 "$scratch/lintian") (all it said: $(shown "$log"))"
echo "ok: sbuild built the source package from the release's source tarball in a fresh Debian 12 chroot, its $tests_passed tests passing, and lintian reports nothing ($((SECONDS - started)) s)"
