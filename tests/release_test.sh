#!/usr/bin/env bash
# Checks the prebuilt Linux files of a release, as a user of another distribution gets them:
# - each static tarball holds one folder with bin/scroller, its manual page and the license, and its
#   scroller, alone in an empty root directory (no C library, no /dev), writes the expected first
#   4,096-byte block at its real pace;
# - each RPM package passes rpmlint, holds the program, its manual page and the license, requires
#   nothing but the C library, and its scroller, unpacked, writes the whole expected stream.
# The arm64 programs run under QEMU's user mode, as the kernel hands them to it. Needs root (chroot).
# Usage: release_test.sh DIST_DIR SCROLL_TEXT_HEADER LICENSE
set -euo pipefail
dist=$1 text_header=$2 license=$3
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for processor in x86_64 aarch64; do
    tarball=$(echo "$dist"/scroller-*-linux-$processor.tar.gz)
    name=$(basename "$tarball" .tar.gz)
    [ -f "$tarball" ] || fail "no static tarball for $processor"
    files=$(tar -tzf "$tarball" | grep -v '/$' | sort)
    [ "$files" = "$name/bin/scroller
$name/share/doc/scroller/LICENSE
$name/share/man/man1/scroller.1.gz" ] || fail "$(basename "$tarball") holds: $files"
    tar -xzf "$tarball" -C "$scratch"
    cmp "$scratch/$name/share/doc/scroller/LICENSE" "$license" || fail "the license in $name"
    # Hardened as the packages' program is, as far as hardening-check can tell a static one: placed
    # anywhere in memory, its relocations read-only once all are made at start.
    file -b "$scratch/$name/bin/scroller" | grep -q 'static-pie linked' ||
        fail "$name/bin/scroller is not a static position-independent program"
    readelf -lW "$scratch/$name/bin/scroller" | grep -q GNU_RELRO || fail "$name/bin/scroller has no read-only relocations"
    readelf -dW "$scratch/$name/bin/scroller" | grep -q 'FLAGS.*BIND_NOW' || fail "$name/bin/scroller is not bound at start"

    root=$scratch/$processor-root
    mkdir "$root"
    cp "$scratch/$name/bin/scroller" "$root/"
    chroot "$root" /scroller >"$scratch/$processor-out" &
    for _ in $(seq 200); do # at most 20 s for the 5.2 s the first block takes
        [ "$(stat -c %s "$scratch/$processor-out")" -lt 4096 ] || break
        sleep 0.1
    done
    kill "$!" 2>/dev/null || true # unless it has ended already
    wait "$!" || true
    [ "$(stat -c %s "$scratch/$processor-out")" -eq 4096 ] ||
        fail "$name/bin/scroller wrote $(stat -c %s "$scratch/$processor-out") bytes in an empty root, not one block"
    "$here/expected_stream.py" "$text_header" "$scratch/$processor-out" ||
        fail "$name/bin/scroller wrote the wrong first block"
    echo "ok: $(basename "$tarball"): its static scroller writes the expected first block in an empty root"
done

# rpmlint's no-signature: the release is signed as a whole, through SHA256SUMS.asc.
printf 'Filters = ["no-signature"]\n' >"$scratch/rpmlint.toml"
for architecture in x86_64:x86_64-linux-gnu aarch64:aarch64-linux-gnu; do
    rpm=$(echo "$dist"/scroller-*.${architecture%:*}.rpm)
    [ -f "$rpm" ] || fail "no RPM package for ${architecture%:*}"
    rpmlint -c "$scratch/rpmlint.toml" "$rpm" >"$scratch/rpmlint" || { cat "$scratch/rpmlint"; fail "rpmlint rejects $rpm"; }
    grep -E ' [EW]: ' "$scratch/rpmlint" || true
    ! grep -q ' E: ' "$scratch/rpmlint" || fail "rpmlint finds errors in $(basename "$rpm")"
    requires=$(rpm -qp --requires "$rpm" 2>/dev/null | grep -v '^rpmlib(' | sed 's/(.*//' | sort -u | tr '\n' ' ')
    echo "$(basename "$rpm") requires: $requires"
    [[ $requires =~ ^((libc\.so\.6|ld-linux-aarch64\.so\.1|rtld) )+$ ]] || fail "it requires more than the C library"
    # The README promises it to systems with the C library 2.34 or later (Fedora 35, RHEL 9).
    newest=$(rpm -qp --requires "$rpm" 2>/dev/null | sed -n 's/.*(GLIBC_\([0-9.]*\)).*/\1/p' | sort -V | tail -n 1)
    dpkg --compare-versions "$newest" le 2.34 || fail "$(basename "$rpm") needs the C library $newest"
    root=$scratch/rpm-${architecture%:*}
    mkdir "$root"
    rpm2cpio "$rpm" | (cd "$root" && cpio -idm --quiet)
    files=$(cd "$root" && find . -type f | sort)
    [ "$files" = "./usr/bin/scroller
./usr/share/doc/scroller/LICENSE
./usr/share/man/man1/scroller.1.gz" ] || fail "$(basename "$rpm") holds: $files"
    FAKETIME='+0 x1000' LD_PRELOAD=/usr/lib/${architecture#*:}/faketime/libfaketime.so.1 \
        "$root/usr/bin/scroller" >"$scratch/rpm-stream" || fail "the scroller of $(basename "$rpm") exited with $?"
    "$here/expected_stream.py" "$text_header" "$scratch/rpm-stream" --whole ||
        fail "the scroller of $(basename "$rpm") wrote the wrong bytes"
    echo "ok: $(basename "$rpm") holds /usr/bin/scroller, its manual page and the license, and the scroller runs"
done
