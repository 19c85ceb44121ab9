#!/bin/sh
# package_test.sh on a package lintian rejects: the program alone, with neither a copyright file nor
# a section. It must fail, saying that lintian rejects it.
# Usage: rejected_package_test.sh SCROLLER VERSION LIBFAKETIME SOURCE_DIR FORTIFIED [ARCHITECTURE]
set -eu
scroller=$1
shift # the rest is package_test.sh's, after the package
version=$1 architecture=${5:-$(dpkg --print-architecture)}
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

mkdir -p "$scratch/package/DEBIAN" "$scratch/package/usr/bin"
cp "$scroller" "$scratch/package/usr/bin/scroller"
source_dir=$3
printf 'Package: scroller\nVersion: %s\nArchitecture: %s\nMaintainer: %s\nDescription: a scroller\n' \
    "$version" "$architecture" "$(dpkg-parsechangelog -l "$source_dir/doc/changelog" -SMaintainer)" >"$scratch/package/DEBIAN/control"
dpkg-deb --root-owner-group --build "$scratch/package" "$scratch/scroller.deb" >/dev/null
status=0
"$tests/posix/package_test.sh" "$scratch/scroller.deb" "$@" >"$scratch/said" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "package_test.sh passed a package lintian rejects: $(cat "$scratch/said")"
grep -q '^FAIL: lintian rejects the package\|^FAIL: lintian has errors or warnings' "$scratch/said" ||
    fail "package_test.sh did not fail for lintian's reasons: $(tail -n 1 "$scratch/said")"
echo "ok: package_test.sh refuses a package lintian rejects: $(grep -c '^E: ' "$scratch/said") errors"
