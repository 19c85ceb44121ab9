#!/usr/bin/env bash
# Makes the release in dist/: the source tarball; for each Linux processor of the presets
# (cmake/linux_cpus.cmake lists them), the Debian and RPM packages its preset asks for and a tarball
# of the static program; the 32-bit and 64-bit Windows zips; and SHA256SUMS, signed as SHA256SUMS.asc
# with the OpenPGP key SCROLLER_SIGNING_KEY names, if it names one. Given presets (such as
# linux-s390x-release or windows-x64-release), it makes the source tarball and their files alone.
# The source tarball holds exactly the files git tracks (or, in an unpacked tarball with no git, the
# files it holds), and the rest is built from that tarball, unpacked in a scratch directory, with
# the program-only presets, as many at a time as there are processors. dist/ appears only once all
# of it is made: a step that fails stops the release with one line naming it, and leaves no dist/
# of its own. It prints what it made, and keeps all its installs and builds said in
# build/release.log.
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
echo "Making the release in dist/; all it does goes to build/release.log, which shows how far it is."
# Installs the packages given, when missing; what cannot be installed stops the release with one
# line naming the packages it was installing, and apt's last.
install() # PACKAGE...
{
    local said
    said=$(scripts/install-missing-packages.sh "$@" 2>&1) ||
        { echo "scripts/release.sh: cannot install $(sed -n 's/^\(Installing\|Downloading\) //p' <<<"$said"): $(tail -n 1 <<<"$said") (all it said: build/release.log)" >&2
          echo "$said" >>"$log"; exit 1; }
    [ -z "$said" ] || echo "$said" >>"$log"
}
# Everything the release uses beyond a minimal Debian 12 (and git, in a checkout). make: the presets'
# build program. dpkg-dev: dpkg-architecture, which names each processor's cross compiler. file:
# CPack's Debian generator. fakeroot: a zip or a tarball records the user and group of each file it
# holds, and CMake 3.25's CPack has no setting for them; under fakeroot every file is root's. rpm:
# rpmbuild. Then each processor's cross compiler and, where it has a .deb, the package of its C
# library, in apt's cache, off which the .deb's dependencies are read.
install cmake make g++ dpkg-dev file fakeroot rpm g++-mingw-w64-i686 g++-mingw-w64-x86-64
[ ! -e .git ] || install git
mapfile -t cpus < <(cmake -P cmake/linux_cpus.cmake)
needed=() read=()
for cpu in "${cpus[@]}"; do
    read -r _ _ _ _ packages reads <<<"$cpu"
    read -r -a packages <<<"${packages//,/ }"
    needed+=("${packages[@]}")
    [[ $reads == - ]] || { read -r -a reads <<<"${reads//,/ }"; read+=("${reads[@]}"); }
done
install "${needed[@]}"
((${#read[@]} == 0)) || install --download "${read[@]}"

signing_key=${SCROLLER_SIGNING_KEY:-}
sign() # FILE: writes FILE.asc, its detached signature, made with the named key
{
    gpg --batch --yes --pinentry-mode error --local-user "$signing_key" --armor --detach-sign --output "$1.asc" "$1"
}

read -r version epoch < <(cmake -P cmake/release_date.cmake)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$epoch}
name=scroller-$version
# Its scratch directory is in build/, not in the system's temporary directory, and so are the
# temporary files of the tools it runs: a release stopped before its clean-up (killed, or with the
# machine) leaves nothing there, and the next release removes what it left.
scratch=$top/build/release.tmp
rm -rf "$scratch"
mkdir -p "$scratch/tmp"
export TMPDIR=$scratch/tmp
# Any build still running when the release stops is stopped with it.
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$scratch"' EXIT
made=$scratch/dist
mkdir "$made"
# Runs one step of the release with all it says in build/release.log: if it fails, the release
# stops with one line naming the step and the last line the step printed.
step() # WHAT COMMAND...
{
    local said
    said=$(mktemp -p "$scratch")
    "${@:2}" >"$said" 2>&1 || {
        { echo "== $1"; cat "$said"; } >>"$log"
        echo "scripts/release.sh: $1 failed: $(tail -n 1 "$said") (all it said: build/release.log)" >&2
        exit 1
    }
    { echo "== $1"; cat "$said"; } >>"$log"
    rm "$said"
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

# What to build: given presets, or every Linux processor's and both Windows builds. Each is a
# preset, its build directory, what cpack makes there and the cache settings it adds: a Linux
# processor's dynamic build makes the packages its preset names, and its static build a tarball.
builds=()
for cpu in "${cpus[@]}"; do
    read -r preset _ _ packages _ <<<"$cpu"
    [[ $packages == - ]] || builds+=("$preset build/$preset $packages")
    builds+=("$preset build/$preset-static TGZ -D SCROLLER_STATIC=ON")
done
builds+=("windows-x86-release build/windows-x86-release ZIP" "windows-x64-release build/windows-x64-release ZIP")
if (($#)); then
    chosen=()
    for build in "${builds[@]}"; do
        for preset in "$@"; do [[ ${build%% *} != "$preset" ]] || chosen+=("$build"); done
    done
    for preset in "$@"; do
        [[ " ${chosen[*]%% *} " == *" $preset "* ]] || { echo "scripts/release.sh: no release preset $preset" >&2; exit 2; }
    done
    builds=("${chosen[@]}")
fi

step "unpacking the source tarball" tar -xzf "$made/$name.tar.gz" -C "$scratch"
cd "$scratch/$name"
build() # PRESET DIRECTORY GENERATORS [CACHE SETTING...]
{
    step "configuring $2" cmake --preset "$1" -B "$2" "${@:4}"
    step "building $2" cmake --build "$2"
    step "packaging $2" fakeroot cpack -G "${3//,/;}" --config "$2/CPackConfig.cmake" -B "$2"
}
# A build that fails says why in a file of its own: the first to fail stops the release with its line.
declare -A why=() # the file of each build still running, by its process
finish_one()
{
    local pid
    wait -n -p pid || { cat "${why[$pid]}" >&2; exit 1; }
    unset "why[$pid]"
}
for job in "${builds[@]}"; do
    read -r -a job <<<"$job"
    ((${#why[@]} < $(nproc))) || finish_one
    build "${job[@]}" 2>"$scratch/why-${job[1]//\//-}" &
    why[$!]=$scratch/why-${job[1]//\//-}
done
while ((${#why[@]} > 0)); do finish_one; done
collect() { find build -maxdepth 2 -regex '.*/scroller\(_.*[.]deb\|-.*[.]rpm\|-.*-linux-.*[.]tar[.]gz\|-.*[.]zip\)' -exec cp -t "$made" {} +; }
step "collecting the packages" collect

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
