#!/usr/bin/env bash
# Checks the files of a release as users get them, against the sources they were made from:
# - it holds a source tarball and, for each platform of the table (platforms), the files it ships,
#   under its names, which are the files README.md's install table describes and SHA256SUMS sums,
#   each whole; every archive gives its files to user and group 0 (the source tarball naming
#   neither), and dates them, and its manual page, at the date of doc/changelog's top entry; every
#   file is named for that
#   entry's version, and so are the packages and the folders the archives hold; the .debs carry
#   doc/changelog, the RPM packages its top entry (version, date, items), and both the license of
#   LICENSE and the maintainer who signed that entry;
# - each program is the one its file's name says (its ELF class, byte order and machine, and for
#   32-bit ARM its architecture and float ABI; its PE machine; WebAssembly), by a table of the
#   test's own, and is stripped of every symbol table and debugging section;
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
# The checks of its lists, sums, owners and times, its archives' folders and files, its packages'
# metadata and changelogs, rpmlint and the RPM packages' requires, the build root's record, its
# programs' names and stripping, and the static programs' hardening and first block are then run on
# bad inputs made from the release (a file gone, renamed, altered or added; another owner, time,
# maintainer, license, changelog entry or Debian; an RPM package rebuilt with a warning or a
# requirement more; a program under another's name, not stripped, or linked without a protection):
# each must fail there with its own line.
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
shipped=("scroller-$version.tar.gz" "scroller-$version.buildinfo")
while read -r platform processor tag ships _ <&3; do
    for kind in ${ships//,/ }; do
        case $platform/$kind in
        linux-*/deb) shipped+=("scroller_${version}_$processor.deb") ;;
        linux-*/rpm) shipped+=("scroller-$version-1.$tag.rpm") ;;
        linux-*/tgz) shipped+=("scroller-$version-linux-$tag.tar.gz") ;;
        windows-*/zip) shipped+=("scroller-$version-$tag.zip") ;;
        wasi-*/tgz) shipped+=("scroller-$version-$tag-wasi.tar.gz") ;;
        *) fail "platforms: $platform ships no kind of file $kind" ;;
        esac
    done
done 3<<<"$platforms"
expected=$(printf '%s\n' "${shipped[@]}" | LC_ALL=C sort)
# The names one list of lines has and another lacks, in one line.
differs() # EXPECTED GOT
{
    local missing besides
    missing=$(LC_ALL=C comm -23 <(echo "$1") <(echo "$2") | paste -s -d ' ' -)
    besides=$(LC_ALL=C comm -13 <(echo "$1") <(echo "$2") | paste -s -d ' ' -)
    echo "${missing:+without $missing}${missing:+${besides:+, and }}${besides:+with $besides}"
}
released() { find "$1" -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort; } # DIR: its files
# The files the platforms ship, no more, no fewer.
ships_the_platforms_files() # DIR
{
    [ "$(released "$1")" = "$expected" ] || fail "the release is $(differs "$expected" "$(released "$1")"), as the platforms ship"
}
# The files the README describes: for each row of its install table, the kinds of file it names
# there, by the patterns of their bullets, for this version (tests/support.sh, readme_files).
ships_the_readmes_files() # DIR
{
    local named
    named=$(readme_files "$source/README.md" "$version")
    [ "$(released "$1")" = "$named" ] || fail "the release is $(differs "$named" "$(released "$1")"), as README.md names its files"
}
# SHA256SUMS lists every other file, and sha256sum --check finds each one whole.
sums_every_file() # DIR
{
    local listed
    listed=$(sed 's/^[0-9a-f]\{64\}  //' "$1/SHA256SUMS")
    [ "$listed" = "$(released "$1")" ] || fail "the release is $(differs "$listed" "$(released "$1")"), as SHA256SUMS lists it"
    (cd "$1" && sha256sum --check --quiet SHA256SUMS >/dev/null 2>&1) ||
        fail "sha256sum --check finds $(cd "$1" && sha256sum --check --quiet SHA256SUMS 2>/dev/null | sed 's/: FAILED$//' | paste -s -d ' ' -) not as SHA256SUMS lists it"
}
ships_the_platforms_files "$dist"
ships_the_readmes_files "$dist"
sums_every_file "$dist"
echo "ok: the release is the files the platforms ship and README.md names, and SHA256SUMS sums each"

# Every archive gives its files to user and group 0; the source tarball names no user or group.
owned_by_root() # TARBALL [--numeric-owner]
{
    local owners
    owners=$(tar "${@:2}" -tvzf "$1" | awk '{ print $2 }' | sort -u | paste -s -d ' ' -)
    [ "$owners" = 0/0 ] || fail "$(basename "$1") lists owners $owners, not 0/0"
}
owned_by_root "$dist/scroller-$version.tar.gz"
for tarball in "$dist"/scroller-*-*.tar.gz; do
    owned_by_root "$tarball" --numeric-owner
done
# Every file time in the release is the date of the top entry of doc/changelog, and so is the date
# of each manual page. The time of each file in an archive, one line each, as date reads it (in
# UTC, in which every listing shows its times): in a tarball; in a .deb, its three parts, its
# control files and the files it installs; in a zip, both its times.
epoch=$(dpkg-parsechangelog -l "$changelog" -STimestamp)
times() # ARCHIVE
{
    case $1 in
    *.tar.gz) tar -tvzf "$1" --full-time | awk '{ print $4, $5 }' ;;
    *.deb)
        ar tv "$1" | awk '{ print $5, $4, $7, $6 }'
        dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time | awk '{ print $4, $5 }'
        dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time | awk '{ print $4, $5 }'
        ;;
    *.zip) zipinfo -v "$1" | sed -n 's/^ *file last modified on ([^)]*): *\([0-9]*\) \([A-Z][a-z]*\) \([0-9]*\) \([0-9:]*\).*/\3 \2 \1 \4/p' ;;
    *.rpm) rpm -qp --queryformat '[@%{FILEMTIMES}\n]@%{BUILDTIME}\n' "$1" 2>/dev/null ;;
    esac
}
dated() # ARCHIVE
{
    local -x TZ=UTC0
    local stamps stamp
    stamps=$(times "$1" | sort -u)
    [ -n "$stamps" ] || fail "no file times read in $(basename "$1")"
    while read -r stamp; do
        [ "$(date -d "$stamp" +%s)" = "$epoch" ] || fail "$(basename "$1") has a file time $stamp, not $(date -d "@$epoch")"
    done <<<"$stamps"
}
manual_page() # PACKAGE: the manual page it holds
{
    case $1 in
    *.deb) dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/share/man/man1/scroller.1.gz ;;
    *.rpm) rpm2cpio "$1" | cpio -i --to-stdout --quiet ./usr/share/man/man1/scroller.1.gz ;;
    *.tar.gz) tar -xzOf "$1" --wildcards '*/share/man/man1/scroller.1.gz' ;;
    esac | gzip -dc
}
manual_dated() # PACKAGE
{
    local -x TZ=UTC0
    local page
    page=$(manual_page "$1")
    [ "$(sed -n 's/^\.TH [^ ]* [^ ]* \([^ ]*\) .*/\1/p' <<<"$page")" = "$(date -d "@$epoch" +%F)" ] ||
        fail "the manual page's date in $(basename "$1") is not $(date -d "@$epoch" +%F): $(head -n 1 <<<"$page")"
}
for archive in "$dist"/*.tar.gz "$dist"/*.deb "$dist"/*.zip "$dist"/*.rpm; do
    dated "$archive"
done
for package in "$dist"/*.deb "$dist"/*.rpm "$dist"/scroller-*-*.tar.gz; do
    manual_dated "$package"
done
echo "ok: every archive gives its files to root, at the release's date, $(TZ=UTC0 date -d "@$epoch"), and so is dated each manual page"
# The source tarball and each zip hold one folder, named as the archive is.
in_one_folder() # ARCHIVE
{
    local name folders
    name=$(basename "$1") name=${name%.tar.gz} name=${name%.zip}
    case $1 in
    *.tar.gz) folders=$(tar -tzf "$1") ;;
    *.zip) folders=$(zipinfo -1 "$1") ;;
    esac
    folders=$(cut -d/ -f1 <<<"$folders" | LC_ALL=C sort -u | paste -s -d ' ' -)
    [ "$folders" = "$name" ] || fail "$(basename "$1") holds the folders $folders, not $name alone"
}
for archive in "$dist/scroller-$version.tar.gz" "$dist"/*.zip; do
    in_one_folder "$archive"
done

# A .deb's maintainer and changelog are its sources'.
maintained() # DEB
{
    [ "$(dpkg-deb -f "$1" Maintainer)" = "$maintainer" ] ||
        fail "$(basename "$1"): Maintainer $(dpkg-deb -f "$1" Maintainer), not $maintainer"
    dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/share/doc/scroller/changelog.gz | gzip -dc | cmp -s - "$changelog" ||
        fail "the changelog in $(basename "$1") is not doc/changelog"
}
for deb in "$dist"/*.deb; do
    maintained "$deb"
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
license_name=$(sed -n '1s/ License$//p' "$license") # "MIT License": MIT
query() { rpm -qp --queryformat "$2" "$1" 2>/dev/null; } # RPM_PACKAGE FORMAT
packaged_from_the_sources() # RPM_PACKAGE
{
    local entry got
    got=$(query "$1" '%{VERSION}-%{RELEASE}')
    [ "$got" = "$version-1" ] || fail "$(basename "$1") is version $got, not $version-1"
    got=$(query "$1" '%{PACKAGER}')
    [ "$got" = "$maintainer" ] || fail "$(basename "$1"): Packager $got, not $maintainer"
    got=$(query "$1" '%{LICENSE}')
    [ "$got" = "$license_name" ] || fail "$(basename "$1"): License $got, not $license_name"
    entry=$(rpm -qp --changelog "$1" 2>/dev/null | sed '/^$/q')
    [ "$(head -n 1 <<<"$entry")" = "$expected_header" ] ||
        fail "$(basename "$1")'s changelog entry is headed \"$(head -n 1 <<<"$entry")\", not \"$expected_header\""
    got=$(tail -n +2 <<<"$entry" | items)
    [ "$got" = "$expected_items" ] ||
        fail "$(basename "$1")'s changelog entry has the items \"$(paste -s -d '|' - <<<"$got")\", not doc/changelog's \"$(paste -s -d '|' - <<<"$expected_items")\""
}
for rpm in "$dist"/*.rpm; do
    packaged_from_the_sources "$rpm"
done
echo "ok: every file of the release is version $version, with the changelog, license and maintainer of its sources"

# What the program of a file named for each processor is: a .deb's name and Architecture give
# Debian's name for it, an RPM package's and a static tarball's uname -m's, a zip's win32 or win64,
# the WebAssembly tarball's wasm32. The ELF class, byte order and machine readelf -h reads, and for
# 32-bit ARM, the architecture and float ABI readelf -A reads (a hard-float program passes floats
# in VFP registers); the machine of a PE header; WebAssembly's version. The test's own, not read
# from platforms, so that two names swapped there fail here.
program_for() # NAME
{
    case $1 in
    amd64 | x86_64) echo "ELF64, little endian, Advanced Micro Devices X86-64" ;;
    arm64 | aarch64) echo "ELF64, little endian, AArch64" ;;
    armel | armv5tel) echo "ELF32, little endian, ARM, v5TE, soft float" ;;
    armhf | armv7hl) echo "ELF32, little endian, ARM, v7, hard float" ;;
    i386 | i686) echo "ELF32, little endian, Intel 80386" ;;
    mips64el) echo "ELF64, little endian, MIPS R3000" ;;
    mipsel) echo "ELF32, little endian, MIPS R3000" ;;
    ppc64el | ppc64le) echo "ELF64, little endian, PowerPC64" ;;
    riscv64) echo "ELF64, little endian, RISC-V" ;;
    s390x) echo "ELF64, big endian, IBM S/390" ;;
    win32) echo "PE, machine 0x14c" ;;  # i386
    win64) echo "PE, machine 0x8664" ;; # x86-64
    wasm32) echo "WebAssembly, version 1" ;;
    *) echo "no program known" ;;
    esac
}
# A PE program's header, at the offset its DOS header gives: "PE\0\0", then its machine, ..., the
# offset and count of its COFF symbol table.
pe_header() # PROGRAM FIELD_OFFSET BYTES: a little-endian field, as a number
{
    od -An --endian=little -tu"$3" -j $(($(od -An --endian=little -tu4 -j 60 -N 4 "$1") + $2)) -N "$3" "$1" | tr -d ' '
}
what_is() # PROGRAM: what its headers say it is, in program_for's words
{
    local header attributes float
    case $(od -An -tx1 -N 4 "$1" | tr -d ' ') in
    7f454c46)
        header=$(readelf -h "$1")
        printf '%s, %s, %s' "$(sed -n 's/^ *Class: *//p' <<<"$header")" \
            "$(sed -n 's/^ *Data: *2.s complement, //p' <<<"$header")" "$(sed -n 's/^ *Machine: *//p' <<<"$header")"
        if [[ $(sed -n 's/^ *Machine: *//p' <<<"$header") == ARM ]]; then
            attributes=$(readelf -A "$1")
            float="soft float"
            ! grep -q '^ *Tag_ABI_VFP_args: VFP registers$' <<<"$attributes" || float="hard float"
            printf ', %s, %s' "$(sed -n 's/^ *Tag_CPU_arch: //p' <<<"$attributes")" "$float"
        fi
        echo
        ;;
    4d5a*) printf 'PE, machine 0x%x\n' "$(pe_header "$1" 4 2)" ;;
    0061736d) echo "WebAssembly, version $(od -An --endian=little -tu4 -j 4 -N 4 "$1" | tr -d ' ')" ;;
    *) echo "no program" ;;
    esac
}
# Stripped: no symbol table and no debugging information of any kind: an ELF program's .symtab,
# .debug_* and .zdebug* sections; a PE program's COFF symbol table, as its header points to it, and
# its .debug* sections; a WebAssembly program's custom sections of names and .debug_*.
stripped() # PROGRAM WHAT
{
    local found
    case $(what_is "$1") in
    ELF*) found=$(readelf -SW "$1" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[.](symtab$|debug_|zdebug)/) print "section " $i }') ;;
    PE*)
        found=$( ((!$(pe_header "$1" 12 4) && !$(pe_header "$1" 16 4))) || echo "a COFF symbol table"
            objdump -h "$1" | awk '$2 ~ /^[.]z?debug/ { print "section " $2 }')
        ;;
    WebAssembly*) found=$(llvm-objdump -h "$1" | awk '$1 ~ /^[0-9]+$/ && ($2 == "name" || $2 ~ /^[.]debug_/) { print "custom section " $2 }') ;;
    *) found="no program" ;;
    esac
    [ -z "$found" ] || fail "$2 is not stripped: it has $(paste -s -d , - <<<"$found" | sed 's/,/, /g')"
}
program_of() # FILE OUT: writes the program FILE ships to OUT
{
    case $1 in
    *.deb) dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/bin/scroller ;;
    *.rpm) rpm2cpio "$1" | cpio -i --to-stdout --quiet ./usr/bin/scroller ;;
    *-wasi.tar.gz) tar -xzOf "$1" --wildcards '*/bin/scroller.wasm' ;;
    *.tar.gz) tar -xzOf "$1" --wildcards '*/bin/scroller' ;;
    *.zip) unzip -p "$1" '*/bin/scroller.exe' ;;
    esac >"$2"
}
# A file's program is the one its name says, and stripped.
ships_what_its_name_says() # FILE
{
    local file name got
    file=$(basename "$1")
    case $file in
    *.deb) name=${file%.deb} name=${name##*_} ;;
    *.rpm) name=${file%.rpm} name=${name##*.} ;;
    *-linux-*.tar.gz) name=${file%.tar.gz} name=${name##*-linux-} ;;
    *-wasi.tar.gz) name=${file%-wasi.tar.gz} name=${name##*-} ;;
    *.zip) name=${file%.zip} name=${name##*-} ;;
    *) fail "$file is no kind of file the platforms ship: no program of it to check" ;;
    esac
    program_of "$1" "$scratch/program"
    got=$(what_is "$scratch/program")
    [ "$got" = "$(program_for "$name")" ] || fail "$file holds a program for $got, where its name says $name: $(program_for "$name")"
    [[ $file != *.deb || $(dpkg-deb -f "$1" Architecture) == "$name" ]] ||
        fail "$file is for Architecture $(dpkg-deb -f "$1" Architecture), where its name says $name"
    stripped "$scratch/program" "$file's program"
}
# Every file of the release but its lists, its record and its sources; and so every file the
# platforms ship, none left out.
checked=()
for file in "$dist"/*; do
    case $(basename "$file") in
    SHA256SUMS* | "scroller-$version.buildinfo" | "scroller-$version.tar.gz") continue ;;
    esac
    ships_what_its_name_says "$file"
    echo "ok: $(basename "$file") holds a stripped program for $(what_is "$scratch/program")"
    checked+=("$(basename "$file")")
done
platforms_files=$(grep -vxF -e "scroller-$version.tar.gz" -e "scroller-$version.buildinfo" <<<"$expected")
checked_names=$(printf '%s\n' "${checked[@]}" | LC_ALL=C sort)
[ "$checked_names" = "$platforms_files" ] ||
    fail "the programs' names and stripping were checked in files $(differs "$platforms_files" "$checked_names"), as the platforms ship"

# Each .deb, installed and run; and so every .deb the platforms ship, none left out.
run=()
for deb in "$dist"/*.deb; do
    architecture=$(dpkg-deb -f "$deb" Architecture)
    programs_of "$architecture"
    "$tests/posix/package_test.sh" "$deb" "$version" "$(libfaketime "$architecture")" "$source" yes \
        "$architecture" || fail "$(basename "$deb")"
    run+=("$(basename "$deb")")
done
platforms_debs=$(grep '[.]deb$' <<<"$expected")
run_names=$(printf '%s\n' "${run[@]}" | LC_ALL=C sort)
[ "$run_names" = "$platforms_debs" ] ||
    fail "the .debs installed and run are $(differs "$platforms_debs" "$run_names"), as the platforms ship them"

# A package's or a tarball's files, no more, no fewer: its program, its manual page and the license.
holds() # ARCHIVE
{
    local file name program expected got
    file=$(basename "$1")
    case $file in
    *.rpm) name=/usr program=scroller got=$(query "$1" '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed -n 's/^[^d][^ ]* //p') ;;
    *.tar.gz)
        name=${file%.tar.gz} program=scroller got=$(tar -tzf "$1" | grep -v '/$')
        [[ $file != *-wasi.tar.gz ]] || program=scroller.wasm
        ;;
    esac
    expected=$(printf '%s\n' "$name/bin/$program" "$name/share/doc/scroller/LICENSE" "$name/share/man/man1/scroller.1.gz")
    got=$(LC_ALL=C sort <<<"$got")
    [ "$got" = "$expected" ] || fail "$file holds its program, manual page and license $(differs "$expected" "$got")"
}
# Hardened as the packages' program is, as far as a static one shows it: its relocations read-only
# once made, its stack not executable; and, where the processor's C library has the start files of
# a static position-independent program (rcrt1.o), placed anywhere in memory and bound at start.
static_hardened() # PROGRAM WHAT GNU_TYPE
{
    local linked
    grep -q GNU_RELRO <<<"$(readelf -lW "$1")" || fail "$2 has no read-only relocations: no GNU_RELRO segment"
    stack_not_executable "$1" "$2"
    linked=$(file -b "$1" | grep -o '[a-z-]* linked' || true)
    if [ "$("$3-gcc" -print-file-name=rcrt1.o)" != rcrt1.o ]; then
        [ "$linked" = "static-pie linked" ] || fail "$2 is ${linked:-not linked}, not static-pie linked"
        grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -dW "$1")" || fail "$2 is not bound at start: no BIND_NOW flag"
    else
        [ "$linked" = "statically linked" ] || fail "$2 is ${linked:-not linked}, not statically linked"
    fi
}
# Alone in an empty root directory, with neither a C library nor /dev, the program writes the
# expected first block; it is stopped then.
first_block_alone() # PROGRAM WHAT
{
    local root=$scratch/empty-root out=$scratch/first-block
    rm -rf "$root"
    mkdir "$root"
    cp "$1" "$root/scroller"
    : >"$out" # there before the program starts, which a busy machine may delay
    chroot "$root" /scroller >>"$out" &
    for _ in $(seq 200); do # at most 20 s for the 5.2 s the first block takes, unless it ends first
        if [[ $(stat -c %s "$out") -ge $block ]] || ! kill -0 "$!" 2>/dev/null; then break; fi
        sleep 0.1
    done
    kill "$!" 2>/dev/null || true # unless it has ended already
    wait "$!" || true
    [ "$(stat -c %s "$out")" -eq "$block" ] || fail "$2 wrote $(stat -c %s "$out") bytes in an empty root, not one block of $block"
    [ "$(sha256sum <"$out")" = "$first_block_sha256  -" ] ||
        fail "$2 wrote a first block whose SHA-256 is $(sha256sum <"$out" | cut -d ' ' -f 1), not $first_block_sha256"
}
# Each static tarball; and so every one the platforms ship, none left out.
static=()
while read -r platform processor tag ships _ <&3; do
    [[ $platform == linux-* && ,$ships, == *,tgz,* ]] || continue
    tarball=$dist/scroller-$version-linux-$tag.tar.gz
    name=$(basename "$tarball" .tar.gz)
    [ -f "$tarball" ] || fail "no static tarball for $tag"
    holds "$tarball"
    tar -xzf "$tarball" -C "$scratch"
    cmp "$scratch/$name/share/doc/scroller/LICENSE" "$license" || fail "the license in $name"
    programs_of "$processor"
    static_hardened "$scratch/$name/bin/scroller" "$name/bin/scroller" "$gnu_type"
    first_block_alone "$scratch/$name/bin/scroller" "$name/bin/scroller"
    echo "ok: $(basename "$tarball"): its static scroller is hardened, and writes the expected first block in an empty root"
    static+=("$(basename "$tarball")")
done 3<<<"$platforms"
platforms_static=$(grep -e '-linux-.*[.]tar[.]gz$' <<<"$expected")
static_names=$(printf '%s\n' "${static[@]}" | LC_ALL=C sort)
[ "$static_names" = "$platforms_static" ] ||
    fail "the static tarballs checked are $(differs "$platforms_static" "$static_names"), as the platforms ship them"

# rpmlint as the distributions that take RPM packages set it: manual pages compressed with gzip, and
# the license known by its SPDX name (Debian's rpmlint brings no list of its own). Left out: its
# no-signature, as the release is signed as a whole, through SHA256SUMS.asc; and its
# no-manual-page-for-binary, as rpmlint 2.4 notes each manual page under its section's number
# instead of its name, so it finds none (the package's files, its manual page among them, are
# checked below).
printf 'Filters = ["no-signature", "no-manual-page-for-binary"]\nCompressExtension = "gz"\nValidLicenses = ["%s"]\n' \
    "$license_name" >"$scratch/rpmlint.toml"
linted() # RPM_PACKAGE
{
    local status=0
    rpmlint -c "$scratch/rpmlint.toml" "$1" >"$scratch/rpmlint" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q -E ' [EW]: ' "$scratch/rpmlint"; then
        fail "rpmlint finds in $(basename "$1"), with status $status: $(grep -E ' [EW]: ' "$scratch/rpmlint" | paste -s -d '|' - || tail -n 1 "$scratch/rpmlint")"
    fi
}
# It requires nothing but the C library, which the README promises as old as the figures name.
requires_the_c_library() # RPM_PACKAGE
{
    local requires newest
    requires=$(rpm -qp --requires "$1" 2>/dev/null | grep -v '^rpmlib(' | sed 's/(.*//' | LC_ALL=C sort -u | paste -s -d ' ' -)
    [[ "$requires " =~ ^((libc\.so\.6|ld[-.a-z0-9_]*\.so\.[0-9]|rtld) )+$ ]] ||
        fail "$(basename "$1") requires $requires, more than the C library"
    newest=$(rpm -qp --requires "$1" 2>/dev/null | sed -n 's/.*(GLIBC_\([0-9.]*\)).*/\1/p' | sort -V | tail -n 1)
    dpkg --compare-versions "$newest" le "$glibc" || fail "$(basename "$1") needs the C library $newest, not $glibc or older"
}
for rpm in "$dist"/*.rpm; do
    processor=$(awk -v rpm="$(basename "$rpm")" 'rpm ~ "[.]" $3 "[.]rpm$" { print $2 }' <<<"$platforms")
    linted "$rpm"
    requires_the_c_library "$rpm"
    holds "$rpm"
    root=$scratch/rpm-$processor
    mkdir "$root"
    rpm2cpio "$rpm" | (cd "$root" && cpio -idm --quiet)
    cmp "$root/usr/share/doc/scroller/LICENSE" "$license" || fail "the license in $(basename "$rpm")"
    # The same build as the .deb's program, and hardened the same.
    programs_of "$processor"
    hardened "$root/usr/bin/scroller" yes "the scroller of $(basename "$rpm")" "$gnu_type"
    sped_up "the scroller of $(basename "$rpm")" "$(libfaketime "$processor")" \
        "$root/usr/bin/scroller" >"$scratch/rpm-stream" || fail "the scroller of $(basename "$rpm") exited with $?"
    [ "$(sha256sum <"$scratch/rpm-stream")" = "$stream_sha256  -" ] ||
        fail "the scroller of $(basename "$rpm") wrote the wrong bytes"
    echo "ok: $(basename "$rpm") passes rpmlint, requires the C library $glibc or older, holds /usr/bin/scroller, its manual page and the license, and the scroller runs"
done

# The .buildinfo, as Debian's tools read it (deb-buildinfo(5)): dscverify finds every file it lists
# as it lists it; they are all the release's files but SHA256SUMS and itself, for the source and the
# .debs' processors; it was made on the build root's processor, at the release's date, with the
# build root's packages, each with its version, arch-qualified for another processor alone.
records_the_build_root() # BUILDINFO
{
    local said listed files
    said=$(cd "$(dirname "$1")" && dscverify --no-sig-check "$(basename "$1")" 2>&1) ||
        fail "dscverify does not validate the .buildinfo: $(grep -m 1 '^dscverify: ' <<<"$said" || tail -n 1 <<<"$said")"
    listed=$(sed -n '/^Checksums-Sha256:$/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$1")
    files=$(released "$dist" | grep -v '[.]buildinfo$')
    [[ $listed == "$files" ]] || fail "the .buildinfo's files are $(differs "$files" "$listed"), as the release holds them"
    [[ $(sed -n 's/^Architecture: //p' "$1") == "source $(sed -n 's/^[^_]*_[^_]*_\(.*\)[.]deb$/\1/p' <<<"$files" | paste -s -d ' ' -)" ]] ||
        fail "the .buildinfo is for $(sed -n 's/^Architecture: //p' "$1"), not for the source and the release's .debs' processors"
    [[ $(sed -n 's/^Build-Architecture: //p' "$1") == "$(dpkg --print-architecture)" ]] ||
        fail "the .buildinfo names the processor $(sed -n 's/^Build-Architecture: //p' "$1"), not the build root's $(dpkg --print-architecture)"
    [[ $(date -u -d "$(sed -n 's/^Build-Date: //p' "$1")" +%s) == "$epoch" ]] ||
        fail "the .buildinfo's date is $(sed -n 's/^Build-Date: //p' "$1"), not the release's $(TZ=UTC0 date -d "@$epoch")"
    diff <(sed '1,/^Installed-Build-Depends:$/d; /^[^ ]/,$d; s/^ //; s/,$//' "$1") \
        <(COLUMNS=1000 dpkg -l | awk -v native="$(dpkg --print-architecture)" '$1 == "ii" {
              name = $2; sub(/:.*/, "", name); if ($4 != native && $4 != "all") name = name ":" $4
              print name " (= " $3 ")" }' | LC_ALL=C sort) ||
        fail "the .buildinfo's packages, marked <, are not the build root's, marked >"
}
buildinfo=$dist/scroller-$version.buildinfo
records_the_build_root "$buildinfo"
echo "ok: the .buildinfo, which dscverify validates, lists the release's $(sed -n '/^Checksums-Sha256:$/,/^[^ ]/p' "$buildinfo" | grep -c '^ ') files, the build root's processor and its $(sed '1,/^Installed-Build-Depends:$/d; /^[^ ]/,$d' "$buildinfo" | wc -l) packages"

# The WebAssembly tarballs; their scroller.wasm makes the WASI build's runs (tests/runs_test.sh).
while read -r platform _ tag _ _ <&3; do
    [[ $platform == wasi-* ]] || continue
    tarball=$dist/scroller-$version-$tag-wasi.tar.gz
    name=$(basename "$tarball" .tar.gz)
    holds "$tarball"
    tar -xzf "$tarball" -C "$scratch"
    cmp "$scratch/$name/share/doc/scroller/LICENSE" "$license" || fail "the license in $name"
    "$tests/runs_test.sh" wasi "$scratch/$name/bin/scroller.wasm" "$(libfaketime "$(dpkg --print-architecture)")" \
        "$source/README.md" readme-wasi-node || fail "$name/bin/scroller.wasm"
    echo "ok: $(basename "$tarball"): its scroller.wasm writes the whole stream under Node's WASI, and fails as it should"
done 3<<<"$platforms"

# The checks above, each run on a bad input made from the release, must fail there with their own
# line.
bad=$scratch/bad
mkdir "$bad" "$bad/swapped" "$bad/architecture"
# Copies of the release: without a file, with a file renamed, with a file altered.
cp -r "$dist" "$bad/incomplete"
rm "$bad/incomplete/scroller_${version}_armel.deb"
cp -r "$dist" "$bad/renamed"
mv "$bad/renamed/scroller-$version.tar.gz" "$bad/renamed/scroller-$version.tgz"
cp -r "$dist" "$bad/altered"
echo >>"$bad/altered/scroller-$version.buildinfo"
# Files under another processor's name; a .deb whose Architecture is not its name's; a WASI tarball
# holding an ELF program.
cp "$dist/scroller-$version-linux-armv5tel.tar.gz" "$bad/swapped/scroller-$version-linux-armv7hl.tar.gz"
cp "$dist/scroller-$version-linux-armv7hl.tar.gz" "$bad/swapped/scroller-$version-linux-armv5tel.tar.gz"
cp "$dist/scroller_${version}_armhf.deb" "$bad/swapped/scroller_${version}_armel.deb"
cp "$dist/scroller-$version-1.aarch64.rpm" "$bad/swapped/scroller-$version-1.x86_64.rpm"
cp "$dist/scroller-$version-win64.zip" "$bad/swapped/scroller-$version-win32.zip"
dpkg-deb -R "$dist/scroller_${version}_armel.deb" "$bad/armel"
sed -i 's/^Architecture: .*/Architecture: armhf/' "$bad/armel/DEBIAN/control"
dpkg-deb --root-owner-group --build "$bad/armel" "$bad/architecture/scroller_${version}_armel.deb" >/dev/null
program_of "$dist/scroller-$version-linux-x86_64.tar.gz" "$bad/program"
mkdir -p "$bad/scroller-$version-wasm32-wasi/bin"
cp "$bad/program" "$bad/scroller-$version-wasm32-wasi/bin/scroller.wasm"
tar -czf "$bad/swapped/scroller-$version-wasm32-wasi.tar.gz" -C "$bad" "scroller-$version-wasm32-wasi"
# Programs not stripped: the released ones with a symbol table or debugging information added; a
# Windows program linked with debugging information, then stripped of all else.
echo "debugging information" >"$bad/debug"
x86_64-linux-gnu-objcopy --add-symbol leftover=0 "$bad/program" "$bad/symtab.elf"
x86_64-linux-gnu-objcopy --add-section .debug_info="$bad/debug" "$bad/program" "$bad/debug.elf"
x86_64-linux-gnu-objcopy --add-section .zdebug_info="$bad/debug" "$bad/program" "$bad/zdebug.elf"
program_of "$dist/scroller-$version-win32.zip" "$bad/program.exe"
i686-w64-mingw32-objcopy --add-symbol leftover=0 "$bad/program.exe" "$bad/symbols.exe"
echo 'int main(void) { return 0; }' >"$bad/nothing.c"
i686-w64-mingw32-gcc -g -o "$bad/debug-linked.exe" "$bad/nothing.c"
i686-w64-mingw32-objcopy --strip-all --keep-section=.debug_info "$bad/debug-linked.exe" "$bad/debug.exe"
program_of "$dist/scroller-$version-wasm32-wasi.tar.gz" "$bad/program.wasm"
# A custom section: 0, its size, its name's length and its name, its contents.
{ cat "$bad/program.wasm"; printf '\000\005\004name'; } >"$bad/names.wasm"
{ cat "$bad/program.wasm"; printf '\000\014\013.debug_info'; } >"$bad/debug.wasm"

# Archives with a file of another owner or another time, a source tarball that names its owner, a
# .deb made in 1970, one of the release's date but for its program's time, a tarball whose manual
# page is dated otherwise.
mkdir -p "$bad/files/scroller-$version/share/man/man1"
echo "a file" >"$bad/files/scroller-$version/file"
echo "a file of uid 1000" >"$bad/files/scroller-$version/users-file"
tar --numeric-owner --owner=0 --group=0 --mtime="@$epoch" -cf "$bad/users.tar" -C "$bad/files" "scroller-$version/file"
tar --owner=1000 --group=1000 --mtime="@$epoch" -rf "$bad/users.tar" -C "$bad/files" "scroller-$version/users-file"
gzip -9n "$bad/users.tar"
tar --owner=root --group=root --mtime="@$epoch" -czf "$bad/named.tar.gz" -C "$bad/files" "scroller-$version/file"
tar --numeric-owner --owner=0 --group=0 --mtime=@0 -czf "$bad/old.tar.gz" -C "$bad/files" "scroller-$version/file"
dpkg-deb -R "$dist/scroller_${version}_amd64.deb" "$bad/amd64"
SOURCE_DATE_EPOCH=0 dpkg-deb --root-owner-group --build "$bad/amd64" "$bad/old.deb" >/dev/null
dpkg-deb -R "$dist/scroller_${version}_amd64.deb" "$bad/installed"
touch -d @0 "$bad/installed/usr/bin/scroller"
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group --build "$bad/installed" "$bad/installed.deb" >/dev/null
tar -xzOf "$dist/scroller-$version-linux-x86_64.tar.gz" --wildcards '*/share/man/man1/scroller.1.gz' | gzip -dc |
    sed '/^\.TH /s/ [0-9]\{4\}-[0-9-]* / 1970-01-01 /' | gzip -9n >"$bad/files/scroller-$version/share/man/man1/scroller.1.gz"
tar -czf "$bad/manual.tar.gz" -C "$bad/files" "scroller-$version/share"
# A .deb of another maintainer; one whose changelog is not doc/changelog; a record of the build root
# naming another Debian, another processor, a package fewer.
sed -i 's/^Maintainer: .*/Maintainer: Someone Else <someone@example.org>/' "$bad/amd64/DEBIAN/control"
dpkg-deb --root-owner-group --build "$bad/amd64" "$bad/maintainer.deb" >/dev/null
dpkg-deb -R "$dist/scroller_${version}_amd64.deb" "$bad/changelog"
echo "scroller (0.0.0) unstable; urgency=medium" | gzip -9n >"$bad/changelog/usr/share/doc/scroller/changelog.gz"
dpkg-deb --root-owner-group --build "$bad/changelog" "$bad/changelog.deb" >/dev/null
# .buildinfos beside the release's files: with its first file's sum altered, a .deb left out of its
# lists, another processor, another date, a package fewer.
for fault in sum deb architecture date incomplete; do
    mkdir "$bad/$fault.buildinfo"
    ln -s "$(realpath "$dist")"/* "$bad/$fault.buildinfo/"
    rm "$bad/$fault.buildinfo/scroller-$version.buildinfo"
done
awk '/^Checksums-Sha256:$/ { print; getline; $0 = " " (substr($0, 2, 1) == "0" ? "1" : "0") substr($0, 3) } 1' "$buildinfo" \
    >"$bad/sum.buildinfo/scroller.buildinfo"
sed "/ scroller_${version}_mipsel[.]deb\$/d; s/ mipsel / /" "$buildinfo" >"$bad/deb.buildinfo/scroller.buildinfo"
sed 's/^Build-Architecture: .*/Build-Architecture: pdp11/' "$buildinfo" >"$bad/architecture.buildinfo/scroller.buildinfo"
sed 's/^Build-Date: .*/Build-Date: Thu, 01 Jan 1970 00:00:00 +0000/' "$buildinfo" >"$bad/date.buildinfo/scroller.buildinfo"
sed '/^ dpkg (/d' "$buildinfo" >"$bad/incomplete.buildinfo/scroller.buildinfo"

# Archives with one more file or folder, or a file fewer, under the names they were made for.
mkdir "$bad/archives" "$bad/unpacked" "$bad/files/other"
tar -xzf "$dist/scroller-$version-linux-x86_64.tar.gz" -C "$bad/unpacked"
echo "a file" >"$bad/unpacked/scroller-$version-linux-x86_64/README"
tar -xzf "$dist/scroller-$version-wasm32-wasi.tar.gz" -C "$bad/unpacked"
rm "$bad/unpacked/scroller-$version-wasm32-wasi/share/doc/scroller/LICENSE"
for name in "scroller-$version-linux-x86_64" "scroller-$version-wasm32-wasi"; do
    tar -czf "$bad/archives/$name.tar.gz" -C "$bad/unpacked" "$name"
done
echo "a file" >"$bad/files/other/file"
tar -czf "$bad/archives/scroller-$version.tar.gz" -C "$bad/files" "scroller-$version/file" other
cp "$dist/scroller-$version-win32.zip" "$bad/archives/"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "a").writestr("other/file", "a file\n")' "$bad/archives/scroller-$version-win32.zip"
# RPM packages made again by rpmbuild from the x86_64 package's own files and header, under its
# name, with a line of the build file this makes of them (rpmbuild's) changed or added by a sed expression.
x86_64_rpm=scroller-$version-1.x86_64.rpm
rebuilt_rpm() # NAME SED_EXPRESSION...: makes $bad/rpm/NAME/$x86_64_rpm
{
    local rpm expression sed=()
    rpm=$(realpath "$dist/$x86_64_rpm") # for rpmbuild, which runs elsewhere
    for expression in "${@:2}"; do
        sed+=(-e "$expression")
    done
    {
        query "$rpm" 'Name: %{NAME}\nVersion: %{VERSION}\nRelease: %{RELEASE}\nSummary: %{SUMMARY}\nLicense: %{LICENSE}\nGroup: %{GROUP}\nURL: %{URL}\nPackager: %{PACKAGER}\nVendor: %{VENDOR}\n%%description\n%{DESCRIPTION}\n'
        printf '%%install\nrpm2cpio %s | (cd %%{buildroot} && cpio -idm --quiet)\n%%files\n' "$rpm"
        query "$rpm" '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed 's/^d[^ ]* /%dir /; s/^[^%][^ ]* //'
        echo '%changelog'
        rpm -qp --changelog "$rpm" 2>/dev/null
    } | sed "${sed[@]}" >"$bad/$1.rpmbuild"
    rpmbuild -bb --quiet --target x86_64 --define "_topdir $bad/rpmbuild" --define "_rpmdir $bad/rpm" --define "_rpmfilename $1/$x86_64_rpm" \
        --define 'debug_package %{nil}' --define '__os_install_post %{nil}' --define '_build_id_links none' "$bad/$1.rpmbuild" >/dev/null
}
rebuilt_rpm release 's/^Release: .*/Release: 2/'
rebuilt_rpm packager 's/^Packager: .*/Packager: Someone Else <someone@example.org>/'
rebuilt_rpm license 's/^License: .*/License: GPL-2.0-only/'
rebuilt_rpm header '/^[*] /s/-1$/-2/'
rebuilt_rpm item '/^[*] /a - An item of another release.'
rebuilt_rpm summary 's/^Summary: .*/&./'
rebuilt_rpm requires '/^Packager: /a Requires: bash'
rebuilt_rpm newer '/^Packager: /a Requires: libc.so.6(GLIBC_2.99)(64bit)'
rebuilt_rpm more '/^%files$/i echo "a file" >%{buildroot}/usr/share/doc/scroller/README' '/^%files$/a /usr/share/doc/scroller/README'
# Static programs of nothing, each linked with one of the release's protections left out; a dynamic
# one, for a processor whose C library has no static position-independent start files. The released
# static scroller with a letter of its text changed, and the .deb's, which needs its C library.
while read -r fixture gcc flags; do
    # shellcheck disable=SC2086 # its words are options
    "$gcc" $flags -o "$bad/$fixture" "$bad/nothing.c"
done <<FIXTURES
norelro x86_64-linux-gnu-gcc -static-pie -Wl,-z,norelro,-z,now,-z,noexecstack
execstack x86_64-linux-gnu-gcc -static-pie -Wl,-z,relro,-z,now,-z,execstack
nopie x86_64-linux-gnu-gcc -static -Wl,-z,relro,-z,now,-z,noexecstack
lazy x86_64-linux-gnu-gcc -static-pie -Wl,-z,relro,-z,lazy,-z,noexecstack
dynamic riscv64-linux-gnu-gcc -Wl,-z,relro,-z,now,-z,noexecstack
FIXTURES
# The released static scroller with the H its text starts with made a J, and what it then writes:
# the first block the released ones wrote, whose one H that is.
LC_ALL=C sed 's/Hello there/Jello there/' "$bad/program" >"$bad/text"
chmod +x "$bad/text"
tr H J <"$scratch/first-block" >"$bad/text-block"
program_of "$dist/scroller_${version}_amd64.deb" "$bad/shared"

# case|the check, on its bad input|what it must say
# shellcheck disable=SC2086 # the check's words
while IFS='|' read -r name check message <&3; do
    refuses "$name" "$message" $check
done 3<<CASES
WithoutAFile|ships_the_platforms_files $bad/incomplete|the release is without scroller_${version}_armel.deb, as the platforms ship
WithAFileRenamed|ships_the_platforms_files $bad/renamed|the release is without scroller-$version.tar.gz, and with scroller-$version.tgz, as the platforms ship
WithoutAFileTheReadmeNames|ships_the_readmes_files $bad/incomplete|the release is without scroller_${version}_armel.deb, as README.md names its files
WithAFileTheReadmeDoesNotName|ships_the_readmes_files $bad/renamed|the release is without scroller-$version.tar.gz, and with scroller-$version.tgz, as README.md names its files
WithoutAFileItsSumsList|sums_every_file $bad/incomplete|the release is without scroller_${version}_armel.deb, as SHA256SUMS lists it
WithAFileAltered|sums_every_file $bad/altered|sha256sum --check finds scroller-$version.buildinfo not as SHA256SUMS lists it
ATarballWithAFileOfAnotherOwner|owned_by_root $bad/users.tar.gz --numeric-owner|users.tar.gz lists owners 0/0 1000/1000, not 0/0
ASourceTarballNamingItsOwner|owned_by_root $bad/named.tar.gz|named.tar.gz lists owners root/root, not 0/0
ATarballOfAnotherTime|dated $bad/old.tar.gz|old.tar.gz has a file time 1970-01-01 00:00:00, not $(TZ=UTC0 date -d "@$epoch")
ADebOfAnotherTime|dated $bad/old.deb|old.deb has a file time 1 Jan 1970 00:00, not $(TZ=UTC0 date -d "@$epoch")
ADebInstallingAFileOfAnotherTime|dated $bad/installed.deb|installed.deb has a file time 1970-01-01 00:00:00, not $(TZ=UTC0 date -d "@$epoch")
AManualPageOfAnotherDate|manual_dated $bad/manual.tar.gz|the manual page's date in manual.tar.gz is not $(TZ=UTC0 date -d "@$epoch" +%F): .TH SCROLLER 1 1970-01-01 "scroller $version" "User Commands"
ADebOfAnotherMaintainer|maintained $bad/maintainer.deb|maintainer.deb: Maintainer Someone Else <someone@example.org>, not $maintainer
ADebWithAnotherChangelog|maintained $bad/changelog.deb|the changelog in changelog.deb is not doc/changelog
ARecordWithASumAltered|records_the_build_root $bad/sum.buildinfo/scroller.buildinfo|dscverify does not validate the .buildinfo: dscverify: SHA256 mismatch for $(released "$dist" | grep -v '[.]buildinfo$' | head -n 1)
ARecordWithADebLeftOut|records_the_build_root $bad/deb.buildinfo/scroller.buildinfo|the .buildinfo's files are without scroller_${version}_mipsel.deb, as the release holds them
ARecordOfAnotherProcessor|records_the_build_root $bad/architecture.buildinfo/scroller.buildinfo|the .buildinfo names the processor pdp11, not the build root's $(dpkg --print-architecture)
ARecordOfAnotherDate|records_the_build_root $bad/date.buildinfo/scroller.buildinfo|the .buildinfo's date is Thu, 01 Jan 1970 00:00:00 +0000, not the release's $(TZ=UTC0 date -d "@$epoch")
ARecordWithAPackageFewer|records_the_build_root $bad/incomplete.buildinfo/scroller.buildinfo|the .buildinfo's packages, marked <, are not the build root's, marked >
ArmelsProgramUnderArmhfsName|ships_what_its_name_says $bad/swapped/scroller-$version-linux-armv7hl.tar.gz|scroller-$version-linux-armv7hl.tar.gz holds a program for ELF32, little endian, ARM, v5TE, soft float, where its name says armv7hl: ELF32, little endian, ARM, v7, hard float
ArmhfsProgramUnderArmelsName|ships_what_its_name_says $bad/swapped/scroller-$version-linux-armv5tel.tar.gz|scroller-$version-linux-armv5tel.tar.gz holds a program for ELF32, little endian, ARM, v7, hard float, where its name says armv5tel: ELF32, little endian, ARM, v5TE, soft float
ArmhfsDebUnderArmelsName|ships_what_its_name_says $bad/swapped/scroller_${version}_armel.deb|scroller_${version}_armel.deb holds a program for ELF32, little endian, ARM, v7, hard float, where its name says armel: ELF32, little endian, ARM, v5TE, soft float
ADebForAnotherArchitecture|ships_what_its_name_says $bad/architecture/scroller_${version}_armel.deb|scroller_${version}_armel.deb is for Architecture armhf, where its name says armel
Aarch64sRpmUnderX86_64sName|ships_what_its_name_says $bad/swapped/scroller-$version-1.x86_64.rpm|scroller-$version-1.x86_64.rpm holds a program for ELF64, little endian, AArch64, where its name says x86_64: ELF64, little endian, Advanced Micro Devices X86-64
Win64sZipUnderWin32sName|ships_what_its_name_says $bad/swapped/scroller-$version-win32.zip|scroller-$version-win32.zip holds a program for PE, machine 0x8664, where its name says win32: PE, machine 0x14c
AnElfProgramAsWebAssembly|ships_what_its_name_says $bad/swapped/scroller-$version-wasm32-wasi.tar.gz|scroller-$version-wasm32-wasi.tar.gz holds a program for ELF64, little endian, Advanced Micro Devices X86-64, where its name says wasm32: WebAssembly, version 1
AnElfProgramWithASymbolTable|stripped $bad/symtab.elf symtab.elf|symtab.elf is not stripped: it has section .symtab
AnElfProgramWithDebuggingInformation|stripped $bad/debug.elf debug.elf|debug.elf is not stripped: it has section .debug_info
AnElfProgramWithCompressedDebuggingInformation|stripped $bad/zdebug.elf zdebug.elf|zdebug.elf is not stripped: it has section .zdebug_info
AWindowsProgramWithASymbolTable|stripped $bad/symbols.exe symbols.exe|symbols.exe is not stripped: it has a COFF symbol table
AWindowsProgramWithDebuggingInformation|stripped $bad/debug.exe debug.exe|debug.exe is not stripped: it has a COFF symbol table, section .debug_info
AWebAssemblyProgramWithNames|stripped $bad/names.wasm names.wasm|names.wasm is not stripped: it has custom section name
AWebAssemblyProgramWithDebuggingInformation|stripped $bad/debug.wasm debug.wasm|debug.wasm is not stripped: it has custom section .debug_info
ATarballWithOneMoreFile|holds $bad/archives/scroller-$version-linux-x86_64.tar.gz|scroller-$version-linux-x86_64.tar.gz holds its program, manual page and license with scroller-$version-linux-x86_64/README
AWebAssemblyTarballWithoutItsLicense|holds $bad/archives/scroller-$version-wasm32-wasi.tar.gz|scroller-$version-wasm32-wasi.tar.gz holds its program, manual page and license without scroller-$version-wasm32-wasi/share/doc/scroller/LICENSE
ARpmWithOneMoreFile|holds $bad/rpm/more/$x86_64_rpm|$x86_64_rpm holds its program, manual page and license with /usr/share/doc/scroller/README
ASourceTarballOfTwoFolders|in_one_folder $bad/archives/scroller-$version.tar.gz|scroller-$version.tar.gz holds the folders other scroller-$version, not scroller-$version alone
AZipOfTwoFolders|in_one_folder $bad/archives/scroller-$version-win32.zip|scroller-$version-win32.zip holds the folders other scroller-$version-win32, not scroller-$version-win32 alone
ARpmOfAnotherRelease|packaged_from_the_sources $bad/rpm/release/$x86_64_rpm|$x86_64_rpm is version $version-2, not $version-1
ARpmOfAnotherPackager|packaged_from_the_sources $bad/rpm/packager/$x86_64_rpm|$x86_64_rpm: Packager Someone Else <someone@example.org>, not $maintainer
ARpmOfAnotherLicense|packaged_from_the_sources $bad/rpm/license/$x86_64_rpm|$x86_64_rpm: License GPL-2.0-only, not $license_name
ARpmChangelogOfAnotherRelease|packaged_from_the_sources $bad/rpm/header/$x86_64_rpm|$x86_64_rpm's changelog entry is headed "${expected_header%-1}-2", not "$expected_header"
ARpmChangelogWithAnotherItem|packaged_from_the_sources $bad/rpm/item/$x86_64_rpm|$x86_64_rpm's changelog entry has the items "An item of another release.|$(paste -s -d '|' - <<<"$expected_items")", not doc/changelog's "$(paste -s -d '|' - <<<"$expected_items")"
ARpmRpmlintWarnsOf|linted $bad/rpm/summary/$x86_64_rpm|rpmlint finds in $x86_64_rpm, with status 0: scroller.x86_64: W: summary-ended-with-dot $(query "$dist/$x86_64_rpm" '%{SUMMARY}').
ARpmRequiringMore|requires_the_c_library $bad/rpm/requires/$x86_64_rpm|$x86_64_rpm requires bash libc.so.6 rtld, more than the C library
ARpmNeedingANewerCLibrary|requires_the_c_library $bad/rpm/newer/$x86_64_rpm|$x86_64_rpm needs the C library 2.99, not $glibc or older
AStaticProgramWithoutReadOnlyRelocations|static_hardened $bad/norelro norelro x86_64-linux-gnu|norelro has no read-only relocations: no GNU_RELRO segment
AStaticProgramWithAnExecutableStack|static_hardened $bad/execstack execstack x86_64-linux-gnu|execstack's stack is executable
AStaticProgramNotPositionIndependent|static_hardened $bad/nopie nopie x86_64-linux-gnu|nopie is statically linked, not static-pie linked
AStaticProgramBoundLazily|static_hardened $bad/lazy lazy x86_64-linux-gnu|lazy is not bound at start: no BIND_NOW flag
ADynamicProgramWhereNoStaticPie|static_hardened $bad/dynamic dynamic riscv64-linux-gnu|dynamic is dynamically linked, not statically linked
AStaticProgramOfAnotherText|first_block_alone $bad/text text|text wrote a first block whose SHA-256 is $(sha256sum <"$bad/text-block" | cut -d ' ' -f 1), not $first_block_sha256
ADynamicProgramInAnEmptyRoot|first_block_alone $bad/shared shared|shared wrote 0 bytes in an empty root, not one block of $block
CASES
