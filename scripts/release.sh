#!/usr/bin/env bash
# Makes the release in dist/: the source tarball, the Debian and RPM packages and the static
# programs' tarballs for x86-64 and arm64 Linux, the 32-bit and 64-bit Windows zips, and SHA256SUMS,
# signed as SHA256SUMS.asc with the OpenPGP key SCROLLER_SIGNING_KEY names, if it names one. The
# source tarball holds exactly the files git tracks (or, in an unpacked tarball with no git, the
# files it holds), and the rest is built from that tarball, unpacked in a scratch directory, with
# the program-only presets. dist/ appears only once all of it is made: a step that fails stops the
# release with one line naming it, and leaves no dist/ of its own. It prints what it made, and keeps
# all its installs and builds said in build/release.log.
# The same sources give the same bytes wherever, whenever and by whomever they are released, from a
# checkout or from the unpacked tarball: no build path is compiled in (cmake/reproducible.cmake), no
# link time goes into an .exe; the release runs with umask 022 in the C locale, so that file modes
# and the order of every file list are the same for everyone; every archive gives its files to user
# and group 0 (cpack runs under fakeroot); the RPM packages name no build host; and every file time,
# in whatever time zone, is the release's date, that of the top entry of doc/changelog as
# cmake/release_date.cmake reads it, unless SOURCE_DATE_EPOCH says otherwise. The manual page's date
# is that date too.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
# The same bytes in every locale and under every umask: file lists sort by byte, and every file the
# release makes, the parts of a .deb too, is rw-r--r-- (rwxr-xr-x if executable).
export LC_ALL=C
umask 022

mkdir -p build
log=$top/build/release.log
: >"$log"
# Installs the packages given, when missing; what cannot be installed stops the release with one
# line naming the packages it was installing, and apt's last.
install() # PACKAGE...
{
    local said
    said=$(scripts/install-missing-packages.sh "$@" 2>&1) ||
        { echo "scripts/release.sh: cannot install $(sed -n 's/^Installing //p' <<<"$said"): $(tail -n 1 <<<"$said") (all it said: build/release.log)" >&2
          echo "$said" >>"$log"; exit 1; }
    [ -z "$said" ] || echo "$said" >>"$log"
}
# Everything the release uses beyond a minimal Debian 12 (and git, in a checkout). make: the presets'
# build program. libc6:arm64, from Debian's multiarch: dpkg-shlibdeps reads the arm64 package's
# dependencies off it. file: CPack's Debian generator. fakeroot: a zip or a tarball records the user
# and group of each file it holds, and CMake 3.25's CPack has no setting for them; under fakeroot
# every file is root's. rpm: rpmbuild.
install cmake make g++ dpkg-dev file fakeroot rpm g++-mingw-w64-i686 g++-mingw-w64-x86-64 g++-aarch64-linux-gnu \
    libc6:arm64
[ ! -e .git ] || install git

signing_key=${SCROLLER_SIGNING_KEY:-}
sign() # FILE: writes FILE.asc, its detached signature, made with the named key
{
    gpg --batch --yes --pinentry-mode error --local-user "$signing_key" --armor --detach-sign --output "$1.asc" "$1"
}

read -r version epoch < <(cmake -P cmake/release_date.cmake)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$epoch}
name=scroller-$version
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
made=$scratch/dist
mkdir "$made"
# Runs one step of the release with all it says in build/release.log: if it fails, the release
# stops with one line naming the step and the last line the step printed.
step() # WHAT COMMAND...
{
    echo "== $1" >>"$log"
    "${@:2}" >"$scratch/said" 2>&1 || {
        cat "$scratch/said" >>"$log"
        echo "scripts/release.sh: $1 failed: $(tail -n 1 "$scratch/said") (all it said: build/release.log)" >&2
        exit 1
    }
    cat "$scratch/said" >>"$log"
}
# A named key that cannot sign (unknown, expired, or locked with no agent to give its passphrase)
# stops the release before anything is made.
if [ -n "$signing_key" ]; then
    install gnupg
    echo "A test of the key" >"$scratch/probe"
    if ! gpg_said=$(sign "$scratch/probe" 2>&1); then
        echo "scripts/release.sh: cannot sign with the key $signing_key: $(echo "$gpg_said" | grep -v '^gpg: skipped' | tail -n 1)" >&2
        exit 1
    fi
fi

source_tarball()
{
    if [ -e .git ]; then # a checkout; a git that will not read it (another user's) stops the release
        git ls-files -z
    else
        find . \( -path ./build -o -path ./dist \) -prune -o -type f -printf '%P\0'
    fi | sort -z |
        tar --create --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
            --mtime="@$SOURCE_DATE_EPOCH" --transform="s,^,$name/," --null --files-from=- |
        gzip -9n >"$made/$name.tar.gz"
}
step "making the source tarball" source_tarball

# Each preset, and what cpack makes of it: the dynamic Linux builds a .deb and an RPM package.
step "unpacking the source tarball" tar -xzf "$made/$name.tar.gz" -C "$scratch"
cd "$scratch/$name"
for preset in release:DEB\;RPM linux-arm64-release:DEB\;RPM linux-x86_64-static-release:TGZ \
    linux-aarch64-static-release:TGZ windows-x86-release:ZIP windows-x64-release:ZIP; do
    step "configuring ${preset%:*}" cmake --preset "${preset%:*}"
    step "building ${preset%:*}" cmake --build --preset "${preset%:*}"
    step "packaging ${preset%:*}" env -C "build/${preset%:*}" fakeroot cpack -G "${preset#*:}"
done
step "collecting the packages" cp build/*release/scroller{_*.deb,-*.rpm,-*-linux-*.tar.gz,-*.zip} "$made/"

cd "$made"
step "listing the checksums" sh -c 'sha256sum -- * >SHA256SUMS'
if [ -n "$signing_key" ]; then
    step "signing SHA256SUMS" sign SHA256SUMS
else
    echo "SHA256SUMS is not signed: SCROLLER_SIGNING_KEY=<fingerprint> names the key to sign it with."
fi
cd "$top"
rm -rf dist
mv "$made" dist
cat dist/SHA256SUMS
