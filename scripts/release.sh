#!/usr/bin/env bash
# Makes the release in dist/: the source tarball; for each platform of the table (platforms), the
# files it ships: a Linux one's Debian and RPM packages and tarball of the static program, a Windows
# one's zip, a WASI one's tarball of the WebAssembly program; the build's record, a Debian
# .buildinfo naming the .debs and every package of the build root they were built in
# (scripts/build-root.sh); and
# SHA256SUMS, signed as SHA256SUMS.asc with the OpenPGP key SCROLLER_SIGNING_KEY names, if it names
# one, with this machine's gpg. Given platforms (such as linux-s390x or windows-x64), it makes the
# source tarball, the record and their files alone; given `source`, no platform's.
# Everything is built in the build root, from the source tarball, which holds exactly the files git
# tracks (or, in an unpacked tarball with no git, the files it holds), unpacked in a scratch
# directory, with the `platform-program` preset, as many builds at a time as CMAKE_BUILD_PARALLEL_LEVEL
# says, else as there are processors. dist/ appears only once all of it is made and signed: a step
# that fails stops the release with one line naming it, and leaves no dist/ of its own. It prints
# what it made, and keeps all its builds said in build/in-root/release.log (build/release.log in the
# build root).
# The same sources give the same bytes wherever, whenever and by whomever they are released, from a
# checkout or from the unpacked tarball, on any Linux: the build root's packages are the same
# wherever it is made; no build path is compiled in (cmake/reproducible.cmake), no link time goes
# into an .exe; the release runs with umask 022 in the C locale, so that file modes and the order of
# every file list are the same for everyone; every archive gives its files to user and group 0
# (cpack runs under fakeroot); the RPM packages name no build host; and every file time, in whatever
# time zone, is the release's date, that of the top entry of doc/changelog as
# cmake/release_date.cmake reads it, unless SOURCE_DATE_EPOCH says otherwise. The manual page's date
# is that date too.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
# The same bytes in every locale and under every umask: file lists sort by byte, and every file the
# release makes, the parts of a .deb too, is rw-r--r-- (rwxr-xr-x if executable).
export LC_ALL=C
umask 022

signing_key=${SCROLLER_SIGNING_KEY:-}
sign() # FILE: writes FILE.asc, its detached signature, made with the named key
{
    gpg --batch --yes --pinentry-mode error --local-user "$signing_key" --armor --detach-sign --output "$1.asc" "$1"
}
if [[ ${1-} != --unsigned ]]; then
    # A named key that cannot sign (unknown, expired, or locked with no agent to give its passphrase)
    # stops the release before anything is made.
    if [ -n "$signing_key" ]; then
        probe=$(mktemp)
        echo "A test of the key" >"$probe"
        if ! gpg_said=$(sign "$probe" 2>&1); then
            rm -f "$probe" "$probe.asc"
            echo "scripts/release.sh: cannot sign with the key $signing_key: $(echo "$gpg_said" | grep -v '^gpg: skipped' | tail -n 1)" >&2
            exit 1
        fi
        rm -f "$probe" "$probe.asc"
    fi
    # Made in the build root, unsigned, in its build/release.made; then signed here, and put in dist/.
    builds=build/in-root
    if [[ -e /etc/scroller-build-root ]]; then builds=build; fi
    echo "Making the release in dist/; all it does goes to $builds/release.log, which shows how far it is."
    rm -rf "$builds/release.made"
    env -u SCROLLER_SIGNING_KEY scripts/build-root.sh scripts/release.sh --unsigned "$@"
    if [ -n "$signing_key" ]; then
        sign "$builds/release.made/SHA256SUMS" 2>"$builds/release.sign" || {
            echo "scripts/release.sh: signing SHA256SUMS failed: $(tail -n 1 "$builds/release.sign")" >&2
            rm -rf "$builds/release.made" "$builds/release.sign"
            exit 1
        }
        rm "$builds/release.sign"
    else
        echo "SHA256SUMS is not signed: SCROLLER_SIGNING_KEY=<fingerprint> names the key to sign it with."
    fi
    rm -rf dist
    mv "$builds/release.made" dist
    cat dist/SHA256SUMS
    exit
fi
shift
mkdir -p build
log=$top/build/release.log
: >"$log"
platforms=$(scripts/platforms.sh)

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
trap 'rm -rf "$scratch"' EXIT
made=$scratch/dist
mkdir "$made"
# Runs one step of the release with all it says in build/release.log: if it fails, the release
# stops with one line naming the step and the line of its output that says why (scripts/why.awk).
step() # WHAT COMMAND...
{
    local said
    said=$(mktemp -p "$scratch")
    "${@:2}" >"$said" 2>&1 || {
        { echo "== $1"; cat "$said"; } >>"$log"
        echo "scripts/release.sh: $1 failed: $(awk -f "$top/scripts/why.awk" "$said" | tr -s ' ') (all it said: build/in-root/release.log)" >&2
        exit 1
    }
    { echo "== $1"; cat "$said"; } >>"$log"
    rm "$said"
}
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

# What to build: the given platforms', or every one's. Each build is a platform, its build directory
# and the cache settings it adds: a Linux platform's dynamic build makes the packages it ships (the
# project reads them from the table), and its static build the tarball; another platform's one build
# makes its one file.
builds=()
while read -r platform _ _ ships _; do
    [[ -n $platform ]] || continue # no platform at all
    [[ $platform == linux-* && $ships == tgz ]] || builds+=("$platform build/$platform")
    [[ $platform != linux-* || ,$ships, != *,tgz,* ]] || builds+=("$platform build/$platform-static -D SCROLLER_STATIC=ON")
done <<<"$platforms"
if (($#)); then
    chosen=()
    for build in "${builds[@]}"; do
        [[ " $* " != *" ${build%% *} "* ]] || chosen+=("$build")
    done
    for platform in "$@"; do
        [[ $platform == source || " ${chosen[*]%% *} " == *" $platform "* ]] || { echo "scripts/release.sh: no platform $platform (platforms)" >&2; exit 2; }
    done
    builds=("${chosen[@]}")
fi

step "unpacking the source tarball" tar -xzf "$made/$name.tar.gz" -C "$scratch"
cd "$scratch/$name"
build() # PLATFORM DIRECTORY [CACHE SETTING...]
{
    step "configuring $2" env SCROLLER_PLATFORM="$1" cmake --preset platform-program -B "$2" "${@:3}"
    step "building $2" cmake --build "$2"
    step "packaging $2" fakeroot cpack --config "$2/CPackConfig.cmake" -B "$2"
}
# As many builds at a time as are asked for, each with one job; one that fails stops the release
# (xargs starts no other build once one has exited with 255).
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export -f build step
export log scratch top CMAKE_BUILD_PARALLEL_LEVEL=1
# shellcheck disable=SC2016 # the inner shell's own
((${#builds[@]} == 0)) || printf '%s\0' "${builds[@]}" |
    xargs -0 -P "$jobs" -I '{}' bash -c 'read -r -a job <<<"$1"; build "${job[@]}" || exit 255' bash '{}' ||
    exit 1
collect() { find build -maxdepth 2 -regex '.*/scroller\(_.*[.]deb\|-.*[.]rpm\|-.*-\(linux-.*\|wasi\)[.]tar[.]gz\|-.*[.]zip\)' -exec cp -t "$made" {} +; }
((${#builds[@]} == 0)) || step "collecting the packages" collect

# The build's record, a Debian .buildinfo (deb-buildinfo(5)): every file it made, with its sums, for
# the source and the .debs' processors, and what they were built with, the build root's processor
# and every package installed there with its version (its Debian's base-files among them). Its date
# is the release's, as every file time is: the same sources make the same record wherever and
# whenever they are released.
buildinfo()
{
    local native files sum
    native=$(dpkg --print-architecture)
    files=$(cd "$made" && ls)
    {
    printf 'Format: 1.0\nSource: scroller\nBinary: scroller\nArchitecture: %s\nVersion: %s\n' \
        "$({ echo source; sed -n 's/^scroller_[^_]*_\(.*\)[.]deb$/\1/p' <<<"$files"; } | paste -s -d ' ' -)" "$version"
    for sum in Md5 Sha1 Sha256; do
        echo "Checksums-$sum:"
        while read -r file; do
            echo " $("${sum,,}sum" <"$made/$file" | cut -d ' ' -f 1) $(stat -c %s "$made/$file") $file"
        done <<<"$files"
    done
    printf 'Build-Origin: Debian\nBuild-Architecture: %s\nBuild-Date: %s\nInstalled-Build-Depends:\n' \
        "$native" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
    # Arch-qualified for another processor than the build root's alone.
    dpkg-query -W -f '${db:Status-Abbrev} ${Package}:${Architecture} (= ${Version})\n' | sed -n 's/^ii  / /p' |
        sed "s/:\($native\|all\) (/ (/" | sort | sed '$!s/$/,/'
    printf 'Environment:\n LC_ALL="%s"\n SOURCE_DATE_EPOCH="%s"\n' "$LC_ALL" "$SOURCE_DATE_EPOCH"
    } >"$made/$name.buildinfo"
}
step "recording the build root" buildinfo

cd "$made"
step "listing the checksums" sh -c 'sha256sum -- * >SHA256SUMS'
cd "$top"
mv "$made" build/release.made
