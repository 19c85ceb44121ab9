#!/usr/bin/env bash
# Checks the files of a release as users get them, against the sources they were made from:
# - it holds a source tarball and, for each platform of the table (platforms), the files it ships,
#   under its names, which are the files README.md names and SHA256SUMS sums, each whole; every
#   archive gives its files to user and group 0 (the source tarball naming neither), and dates them,
#   and its manual page, at the date of doc/changelog's top entry; every file is named for that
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
# The checks of its lists, sums, owners and times, its .debs' maintainer and changelog, the build
# root's record, and its programs' names and stripping are then run on bad inputs made from the
# release (a file gone, renamed or altered; another owner, time, maintainer or Debian; a program
# under another's name; one not stripped): each must fail there with its own line.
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
while read -r platform processor cpu ships _ <&3; do
    for kind in ${ships//,/ }; do
        case $platform/$kind in
        linux-*/deb) shipped+=("scroller_${version}_$processor.deb") ;;
        linux-*/rpm) shipped+=("scroller-$version-1.$cpu.rpm") ;;
        linux-*/tgz) shipped+=("scroller-$version-linux-$cpu.tar.gz") ;;
        windows-*/zip) shipped+=("scroller-$version-$cpu.zip") ;;
        wasi-*/tgz) shipped+=("scroller-$version-$cpu-wasi.tar.gz") ;;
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
# The files the README names, in its install table and its commands.
ships_the_readmes_files() # DIR
{
    local named
    named=$(grep -o 'scroller[-_][0-9][0-9A-Za-z._-]*[.]\(deb\|rpm\|tar[.]gz\|zip\|buildinfo\)' "$source/README.md" | LC_ALL=C sort -u)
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
[ "$(tar -tzf "$dist/scroller-$version.tar.gz" | cut -d/ -f1 | sort -u)" = "scroller-$version" ] ||
    fail "the source tarball's folder is not scroller-$version"
for zip in "$dist"/*.zip; do
    [ "$(zipinfo -1 "$zip" | cut -d/ -f1 | sort -u)" = "$(basename "$zip" .zip)" ] ||
        fail "$(basename "$zip")'s folder is not $(basename "$zip" .zip)"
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
    esac
    program_of "$1" "$scratch/program"
    got=$(what_is "$scratch/program")
    [ "$got" = "$(program_for "$name")" ] || fail "$file holds a program for $got, where its name says $name: $(program_for "$name")"
    [[ $file != *.deb || $(dpkg-deb -f "$1" Architecture) == "$name" ]] ||
        fail "$file is for Architecture $(dpkg-deb -f "$1" Architecture), where its name says $name"
    stripped "$scratch/program" "$file's program"
}
for file in "$dist"/*.deb "$dist"/*.rpm "$dist"/scroller-*-*.tar.gz "$dist"/*.zip; do
    ships_what_its_name_says "$file"
    echo "ok: $(basename "$file") holds a stripped program for $(what_is "$scratch/program")"
done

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
# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
records_the_build_root() # BUILDINFO
{
    [[ $(sed -n 's/^Build-Suite: //p' "$1") == "$suite" ]] ||
        fail "the .buildinfo names the Debian $(sed -n 's/^Build-Suite: //p' "$1"), not the build root's $suite"
    [[ $(sed -n 's/^Build-Architecture: //p' "$1") == "$(dpkg --print-architecture)" ]] ||
        fail "the .buildinfo names the processor $(sed -n 's/^Build-Architecture: //p' "$1"), not the build root's $(dpkg --print-architecture)"
    diff <(sed '1,/^Installed-Build-Depends:$/d; s/^ //; s/,$//' "$1" | LC_ALL=C sort) \
        <(COLUMNS=1000 dpkg -l | awk '$1 == "ii" { name = $2; if (name !~ /:/) name = name ":" $4; print name " (= " $3 ")" }' | LC_ALL=C sort) ||
        fail "the .buildinfo's packages, marked <, are not the build root's, marked >"
}
buildinfo=$dist/scroller-$version.buildinfo
records_the_build_root "$buildinfo"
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

# The checks above, each run on a bad input made from the release, must fail there with their own
# line.
refused() # CASE EXPECTED CHECK [ARGUMENT...]
{
    local status=0
    ("${@:3}") >"$scratch/said" 2>&1 9>&1 &
    wait "$!" || status=$?
    [ "$status" -ne 0 ] || fail "$1: the check passed, expected it to fail with \"$2\""
    grep -qxF "FAIL: $2" "$scratch/said" || fail "$1: the check said \"$(tail -n 1 "$scratch/said")\", expected \"FAIL: $2\""
    echo "ok: $1: $2"
}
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
# .deb made now, a tarball whose manual page is dated otherwise.
mkdir -p "$bad/files/scroller-$version/share/man/man1"
echo "a file" >"$bad/files/scroller-$version/file"
tar --owner=1000 --group=1000 --mtime="@$epoch" -czf "$bad/users.tar.gz" -C "$bad/files" "scroller-$version/file"
tar --owner=root --group=root --mtime="@$epoch" -czf "$bad/named.tar.gz" -C "$bad/files" "scroller-$version/file"
tar --numeric-owner --owner=0 --group=0 --mtime=@0 -czf "$bad/old.tar.gz" -C "$bad/files" "scroller-$version/file"
dpkg-deb -R "$dist/scroller_${version}_amd64.deb" "$bad/amd64"
SOURCE_DATE_EPOCH=0 dpkg-deb --root-owner-group --build "$bad/amd64" "$bad/old.deb" >/dev/null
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
sed 's/^Build-Suite: .*/Build-Suite: trixie/' "$dist/scroller-$version.buildinfo" >"$bad/suite.buildinfo"
sed 's/^Build-Architecture: .*/Build-Architecture: pdp11/' "$dist/scroller-$version.buildinfo" >"$bad/architecture.buildinfo"
sed '/^ dpkg:/d' "$dist/scroller-$version.buildinfo" >"$bad/incomplete.buildinfo"

# case|the check, on its bad input|what it must say
# shellcheck disable=SC2086 # the check's words
while IFS='|' read -r name check message <&3; do
    refused "$name" "$message" $check
done 3<<CASES
WithoutAFile|ships_the_platforms_files $bad/incomplete|the release is without scroller_${version}_armel.deb, as the platforms ship
WithAFileRenamed|ships_the_platforms_files $bad/renamed|the release is without scroller-$version.tar.gz, and with scroller-$version.tgz, as the platforms ship
WithoutAFileTheReadmeNames|ships_the_readmes_files $bad/incomplete|the release is without scroller_${version}_armel.deb, as README.md names its files
WithAFileTheReadmeDoesNotName|ships_the_readmes_files $bad/renamed|the release is without scroller-$version.tar.gz, and with scroller-$version.tgz, as README.md names its files
WithoutAFileItsSumsList|sums_every_file $bad/incomplete|the release is without scroller_${version}_armel.deb, as SHA256SUMS lists it
WithAFileAltered|sums_every_file $bad/altered|sha256sum --check finds scroller-$version.buildinfo not as SHA256SUMS lists it
ATarballOfAnotherOwner|owned_by_root $bad/users.tar.gz --numeric-owner|users.tar.gz lists owners 1000/1000, not 0/0
ASourceTarballNamingItsOwner|owned_by_root $bad/named.tar.gz|named.tar.gz lists owners root/root, not 0/0
ATarballOfAnotherTime|dated $bad/old.tar.gz|old.tar.gz has a file time 1970-01-01 00:00:00, not $(TZ=UTC0 date -d "@$epoch")
ADebOfAnotherTime|dated $bad/old.deb|old.deb has a file time 1 Jan 1970 00:00, not $(TZ=UTC0 date -d "@$epoch")
AManualPageOfAnotherDate|manual_dated $bad/manual.tar.gz|the manual page's date in manual.tar.gz is not $(TZ=UTC0 date -d "@$epoch" +%F): .TH SCROLLER 1 1970-01-01 "scroller $version" "User Commands"
ADebOfAnotherMaintainer|maintained $bad/maintainer.deb|maintainer.deb: Maintainer Someone Else <someone@example.org>, not $maintainer
ADebWithAnotherChangelog|maintained $bad/changelog.deb|the changelog in changelog.deb is not doc/changelog
ARecordOfAnotherDebian|records_the_build_root $bad/suite.buildinfo|the .buildinfo names the Debian trixie, not the build root's $suite
ARecordOfAnotherProcessor|records_the_build_root $bad/architecture.buildinfo|the .buildinfo names the processor pdp11, not the build root's $(dpkg --print-architecture)
ARecordWithAPackageFewer|records_the_build_root $bad/incomplete.buildinfo|the .buildinfo's packages, marked <, are not the build root's, marked >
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
CASES
