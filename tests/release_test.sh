#!/usr/bin/env bash
# Checks the files of a release as users get them, against the sources they were made from:
# - it holds a source tarball and, for each platform of the table (platforms), the files it ships,
#   under its names; every file is named for the version of doc/changelog's top entry, and so are
#   the packages and the folders the archives hold; the .debs carry doc/changelog, the RPM packages
#   its top entry (version, date, items), and both the license of LICENSE and the maintainer who
#   signed that entry;
# - each .deb passes lintian and hardening-check, and installed and run, writes the whole expected
#   stream (tests/posix/package_test.sh);
# - each static tarball holds one folder with bin/scroller, its manual page and the license; its
#   scroller is hardened as far as a static program shows it, and, alone in an empty root directory
#   (no C library, no /dev), writes the expected first block at its real pace;
# - each RPM package passes rpmlint, holds the program, its manual page and the license, requires
#   nothing but the C library, and its scroller, unpacked, passes hardening-check and writes the
#   whole expected stream;
# - each WebAssembly tarball holds one folder with bin/scroller.wasm, its manual page and the
#   license; its scroller.wasm is stripped, and runs under Node's WASI as the WASI build's does.
# Other processors' programs run under QEMU's user mode, as the kernel hands them to it, with the
# libraries the builds for them use (tests/support.sh, programs_of). Needs root (chroot).
# Usage: release_test.sh DIST_DIR SOURCE_DIR
set -euo pipefail
dist=$1 source=$2
license=$source/LICENSE changelog=$source/doc/changelog
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

# What the sources say: the version and the maintainer, of the changelog's top entry.
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
maintainer=$(dpkg-parsechangelog -l "$changelog" -SMaintainer)
[[ -n $version && -n $maintainer ]] || fail "cannot read the version or the maintainer"
echo "Version $version, maintainer $maintainer"

# Each platform's files, by what it ships, under its names.
platforms=$("$source/scripts/platforms.sh")
expected=("scroller-$version.tar.gz" "scroller-$version.buildinfo")
while read -r platform processor cpu ships _ <&3; do
    for kind in ${ships//,/ }; do
        case $platform/$kind in
        linux-*/deb) expected+=("scroller_${version}_$processor.deb") ;;
        linux-*/rpm) expected+=("scroller-$version-1.$cpu.rpm") ;;
        linux-*/tgz) expected+=("scroller-$version-linux-$cpu.tar.gz") ;;
        windows-*/zip) expected+=("scroller-$version-$cpu.zip") ;;
        wasi-*/tgz) expected+=("scroller-$version-$cpu-wasi.tar.gz") ;;
        *) fail "platforms: $platform ships no kind of file $kind" ;;
        esac
    done
done 3<<<"$platforms"
files=$(find "$dist" -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort)
[ "$files" = "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ] || fail "the release holds: $files"
[ "$(tar -tzf "$dist/scroller-$version.tar.gz" | cut -d/ -f1 | sort -u)" = "scroller-$version" ] ||
    fail "the source tarball's folder is not scroller-$version"
for zip in "$dist"/*.zip; do
    [ "$(zipinfo -1 "$zip" | cut -d/ -f1 | sort -u)" = "$(basename "$zip" .zip)" ] ||
        fail "$(basename "$zip")'s folder is not $(basename "$zip" .zip)"
done

for deb in "$dist"/*.deb; do
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "$(basename "$deb"): Maintainer $(dpkg-deb -f "$deb" Maintainer)"
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/scroller/changelog.gz | gzip -dc | cmp - "$changelog" ||
        fail "the changelog in $(basename "$deb") is not doc/changelog"
done

# An RPM package's changelog entry, read by rpm, against the top entry of doc/changelog: its header
# ("* <day> <maintainer> - <version>-1") and its items, each one line, with their words as they are.
items() # the "* " or "- " items of a changelog entry on standard input, each on one line
{
    awk '/^ *[-*] / { if (item) print item; sub(/^ *[-*] /, ""); item = $0; next }
         item && NF && $0 != "." { sub(/^ */, ""); item = item " " $0 }
         END { if (item) print item }'
}
# The entry's day as the changelog writes it, in its own time zone: "Sun, 13 Dec 2026 ..." is "Sun Dec 13 2026".
read -r weekday day month year _ <<<"$(dpkg-parsechangelog -l "$changelog" -SDate)"
expected_header="* ${weekday%,} $month $day $year $(dpkg-parsechangelog -l "$changelog" -SMaintainer) - $version-1"
expected_items=$(dpkg-parsechangelog -l "$changelog" -SChanges | items)
query() { rpm -qp --queryformat "$2" "$1" 2>/dev/null; } # RPM_PACKAGE FORMAT
for rpm in "$dist"/*.rpm; do
    [ "$(query "$rpm" '%{VERSION}-%{RELEASE}')" = "$version-1" ] || fail "$(basename "$rpm") is version $(query "$rpm" '%{VERSION}-%{RELEASE}')"
    [ "$(query "$rpm" '%{PACKAGER}')" = "$maintainer" ] || fail "$(basename "$rpm"): Packager $(query "$rpm" '%{PACKAGER}')"
    [ "$(query "$rpm" '%{LICENSE}')" = "$(sed -n '1s/ License$//p' "$license")" ] || fail "$(basename "$rpm"): License $(query "$rpm" '%{LICENSE}')"
    entry=$(rpm -qp --changelog "$rpm" 2>/dev/null | sed '/^$/q')
    [[ $(head -n 1 <<<"$entry") == "$expected_header" && $(tail -n +2 <<<"$entry" | items) == "$expected_items" ]] ||
        fail "$(basename "$rpm")'s changelog is not the top entry of doc/changelog:
$entry"
done
echo "ok: every file of the release is version $version, with the changelog, license and maintainer of its sources"

for deb in "$dist"/*.deb; do
    architecture=$(dpkg-deb -f "$deb" Architecture)
    programs_of "$architecture"
    "$tests/posix/package_test.sh" "$deb" "$version" "$(libfaketime "$architecture")" "$source" yes \
        "$architecture" || fail "$(basename "$deb")"
done

while read -r platform processor cpu ships _ <&3; do
    [[ $platform == linux-* && ,$ships, == *,tgz,* ]] || continue
    tarball=$dist/scroller-$version-linux-$cpu.tar.gz
    name=$(basename "$tarball" .tar.gz)
    [ -f "$tarball" ] || fail "no static tarball for $cpu"
    files=$(tar -tzf "$tarball" | grep -v '/$' | sort)
    [ "$files" = "$name/bin/scroller
$name/share/doc/scroller/LICENSE
$name/share/man/man1/scroller.1.gz" ] || fail "$(basename "$tarball") holds: $files"
    tar -xzf "$tarball" -C "$scratch"
    cmp "$scratch/$name/share/doc/scroller/LICENSE" "$license" || fail "the license in $name"
    # Hardened as the packages' program is, as far as hardening-check can tell a static one: its
    # relocations read-only once made; and, where the processor's C library has the start files of a
    # static position-independent program (rcrt1.o), placed anywhere in memory and bound at start.
    programs_of "$processor"
    grep -q GNU_RELRO <<<"$(readelf -lW "$scratch/$name/bin/scroller")" || fail "$name/bin/scroller has no read-only relocations"
    stack_not_executable "$scratch/$name/bin/scroller" "$name/bin/scroller"
    if [ "$("$gnu_type-gcc" -print-file-name=rcrt1.o)" != rcrt1.o ]; then
        grep -q 'static-pie linked' <<<"$(file -b "$scratch/$name/bin/scroller")" ||
            fail "$name/bin/scroller is not a static position-independent program"
        grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -dW "$scratch/$name/bin/scroller")" || fail "$name/bin/scroller is not bound at start"
    else
        grep -q 'statically linked' <<<"$(file -b "$scratch/$name/bin/scroller")" || fail "$name/bin/scroller is not static"
    fi

    root=$scratch/$cpu-root
    mkdir "$root"
    cp "$scratch/$name/bin/scroller" "$root/"
    : >"$scratch/$cpu-out" # there before the program starts, which a busy machine may delay
    chroot "$root" /scroller >>"$scratch/$cpu-out" &
    for _ in $(seq 200); do # at most 20 s for the 5.2 s the first block takes
        [ "$(stat -c %s "$scratch/$cpu-out")" -lt "$block" ] || break
        sleep 0.1
    done
    kill "$!" 2>/dev/null || true # unless it has ended already
    wait "$!" || true
    [ "$(stat -c %s "$scratch/$cpu-out")" -eq "$block" ] ||
        fail "$name/bin/scroller wrote $(stat -c %s "$scratch/$cpu-out") bytes in an empty root, not one block"
    [ "$(sha256sum <"$scratch/$cpu-out")" = "$first_block_sha256  -" ] ||
        fail "$name/bin/scroller wrote the wrong first block"
    echo "ok: $(basename "$tarball"): its static scroller writes the expected first block in an empty root"
done 3<<<"$platforms"

# rpmlint as the distributions that take RPM packages set it: manual pages compressed with gzip, and
# the license known by its SPDX name (Debian's rpmlint brings no list of its own). Left out: its
# no-signature, as the release is signed as a whole, through SHA256SUMS.asc; and its
# no-manual-page-for-binary, as rpmlint 2.4 notes each manual page under its section's number
# instead of its name, so it finds none (the package's files, its manual page among them, are
# checked below).
printf 'Filters = ["no-signature", "no-manual-page-for-binary"]\nCompressExtension = "gz"\nValidLicenses = ["%s"]\n' \
    "$(sed -n '1s/ License$//p' "$license")" >"$scratch/rpmlint.toml"
for rpm in "$dist"/*.rpm; do
    processor=$(awk -v rpm="$(basename "$rpm")" 'rpm ~ "[.]" $3 "[.]rpm$" { print $2 }' <<<"$platforms")
    rpmlint -c "$scratch/rpmlint.toml" "$rpm" >"$scratch/rpmlint" || { cat "$scratch/rpmlint"; fail "rpmlint rejects $rpm"; }
    ! grep -E ' [EW]: ' "$scratch/rpmlint" || fail "rpmlint finds errors or warnings in $(basename "$rpm")"
    requires=$(rpm -qp --requires "$rpm" 2>/dev/null | grep -v '^rpmlib(' | sed 's/(.*//' | sort -u | tr '\n' ' ')
    echo "$(basename "$rpm") requires: $requires"
    [[ $requires =~ ^((libc\.so\.6|ld[-.a-z0-9_]*\.so\.[0-9]|rtld) )+$ ]] || fail "it requires more than the C library"
    # The README promises it to systems with the C library the figures name, or later.
    newest=$(rpm -qp --requires "$rpm" 2>/dev/null | sed -n 's/.*(GLIBC_\([0-9.]*\)).*/\1/p' | sort -V | tail -n 1)
    dpkg --compare-versions "$newest" le "$glibc" || fail "$(basename "$rpm") needs the C library $newest"
    root=$scratch/rpm-$processor
    mkdir "$root"
    rpm2cpio "$rpm" | (cd "$root" && cpio -idm --quiet)
    files=$(cd "$root" && find . -type f | sort)
    [ "$files" = "./usr/bin/scroller
./usr/share/doc/scroller/LICENSE
./usr/share/man/man1/scroller.1.gz" ] || fail "$(basename "$rpm") holds: $files"
    cmp "$root/usr/share/doc/scroller/LICENSE" "$license" || fail "the license in $(basename "$rpm")"
    # The same build as the .deb's program, and hardened the same.
    programs_of "$processor"
    hardened "$root/usr/bin/scroller" yes "the scroller of $(basename "$rpm")" "$gnu_type"
    sped_up "the scroller of $(basename "$rpm")" "$(libfaketime "$processor")" \
        "$root/usr/bin/scroller" >"$scratch/rpm-stream" || fail "the scroller of $(basename "$rpm") exited with $?"
    [ "$(sha256sum <"$scratch/rpm-stream")" = "$stream_sha256  -" ] ||
        fail "the scroller of $(basename "$rpm") wrote the wrong bytes"
    echo "ok: $(basename "$rpm") holds /usr/bin/scroller, its manual page and the license, and the scroller runs"
done

# The record names the Debian of the build root it was made in, this one, and every package
# installed here, with its version, as dpkg lists them.
buildinfo=$dist/scroller-$version.buildinfo
# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
[[ $(sed -n 's/^Build-Suite: //p' "$buildinfo") == "$suite" ]] || fail "the .buildinfo names another Debian than the build root's $suite"
[[ $(sed -n 's/^Build-Architecture: //p' "$buildinfo") == "$(dpkg --print-architecture)" ]] ||
    fail "the .buildinfo names another processor than the build root's"
diff <(sed '1,/^Installed-Build-Depends:$/d; s/^ //; s/,$//' "$buildinfo" | LC_ALL=C sort) \
    <(COLUMNS=1000 dpkg -l | awk '$1 == "ii" { name = $2; if (name !~ /:/) name = name ":" $4; print name " (= " $3 ")" }' | LC_ALL=C sort) ||
    fail "the .buildinfo's packages, marked <, are not the build root's, marked >"
echo "ok: the .buildinfo names the build root's Debian, processor and $(grep -c '^ ' "$buildinfo") packages"

# The WebAssembly tarballs; their scroller.wasm makes the WASI build's runs (tests/runs_test.sh).
while read -r platform _ cpu _ _ <&3; do
    [[ $platform == wasi-* ]] || continue
    tarball=$dist/scroller-$version-$cpu-wasi.tar.gz
    name=$(basename "$tarball" .tar.gz)
    files=$(tar -tzf "$tarball" | grep -v '/$' | sort)
    [ "$files" = "$name/bin/scroller.wasm
$name/share/doc/scroller/LICENSE
$name/share/man/man1/scroller.1.gz" ] || fail "$(basename "$tarball") holds: $files"
    tar -xzf "$tarball" -C "$scratch"
    cmp "$scratch/$name/share/doc/scroller/LICENSE" "$license" || fail "the license in $name"
    # Stripped: no custom section of names or debugging information, each named after its length.
    ! LC_ALL=C grep -q -a -P '\x04name|[.]debug_' "$scratch/$name/bin/scroller.wasm" || fail "$name/bin/scroller.wasm is not stripped"
    "$tests/runs_test.sh" wasi "$scratch/$name/bin/scroller.wasm" "$(libfaketime "$(dpkg --print-architecture)")" \
        "$source/README.md" readme-wasi-node || fail "$name/bin/scroller.wasm"
    echo "ok: $(basename "$tarball"): its scroller.wasm writes the whole stream under Node's WASI, and fails as it should"
done 3<<<"$platforms"
