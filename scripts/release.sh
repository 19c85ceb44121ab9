#!/usr/bin/env bash
# Makes the release in dist/: the source tarball, the Debian packages for amd64 and arm64, the
# 32-bit and 64-bit Windows zips, and SHA256SUMS. The tarball holds exactly the files git tracks
# (or, in an unpacked tarball with no git, the files it holds), and the packages are built from that
# tarball, unpacked in a scratch directory, with the program-only presets. Every file time is the
# release's date, that of the top entry of doc/changelog, unless SOURCE_DATE_EPOCH says otherwise,
# so the same sources give the same bytes wherever, whenever and by whomever they are released.
set -euo pipefail
cd "$(dirname "$0")/.."
# The same bytes in every locale and under every umask: file lists sort by byte, and every file the
# release makes, the parts of a .deb too, is rw-r--r-- (rwxr-xr-x if executable).
export LC_ALL=C
umask 022

# libc6:arm64, from Debian's multiarch: dpkg-shlibdeps reads the arm64 package's dependencies off it.
# fakeroot: a zip records the user and group of each file it holds, and CMake 3.25's CPack has no
# setting for them; under fakeroot every file is root's.
scripts/install-missing-packages.sh cmake g++ dpkg-dev fakeroot g++-mingw-w64-i686 g++-mingw-w64-x86-64 \
    g++-aarch64-linux-gnu libc6:arm64

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l doc/changelog -STimestamp)}
version=$(sed -n 's/^project(scroller VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
name=scroller-$version
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf dist
mkdir dist

if [ -e .git ]; then # a checkout; a git that will not read it (another user's) stops the release
    git ls-files -z
else
    find . \( -path ./build -o -path ./dist \) -prune -o -type f -printf '%P\0'
fi | sort -z |
    tar --create --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
        --mtime="@$SOURCE_DATE_EPOCH" --transform="s,^,$name/," --null --files-from=- |
    gzip -9n >"dist/$name.tar.gz"

tar -xzf "dist/$name.tar.gz" -C "$scratch"
(
    cd "$scratch/$name"
    for preset in release linux-arm64-release windows-x86-release windows-x64-release; do
        echo "Building $preset"
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" >/dev/null
        (cd "build/$preset" && fakeroot cpack >/dev/null)
    done
)
cp "$scratch/$name"/build/{release,linux-arm64-release}/scroller_*.deb \
    "$scratch/$name"/build/windows-x*-release/scroller-*.zip dist/

cd dist
sha256sum -- * >SHA256SUMS
cat SHA256SUMS
