#!/bin/bash
# package_test.sh on packages lintian rejects, each made from the good one (the one cpack makes of a
# build, or one given) with one fault: lintian's errors fail it, and so do its warnings alone. Each
# must fail saying that lintian rejects it, with the lintian lines its fault gives.
# Usage: rejected_package_test.sh BUILD_DIR|DEB VERSION LIBFAKETIME SOURCE_DIR FORTIFIED [ARCHITECTURE]
# (package_test.sh's arguments)
set -euo pipefail
package=$1 version=$2 architecture=${6:-$(dpkg --print-architecture)}
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

deb=$package
if [ -d "$package" ]; then
    cpack -G DEB --config "$package/CPackConfig.cmake" -B "$scratch/out" >/dev/null
    deb=$scratch/out/scroller_${version}_$architecture.deb
    [ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"
fi
dpkg-deb -R "$deb" "$scratch/good"

# case|its fault, made in the package's tree $tree|the lintian lines it gives, ";" between them
while IFS='|' read -r name fault expected <&3; do
    tree=$scratch/$name
    cp -a "$scratch/good" "$tree"
    (cd "$tree" && eval "$fault")
    (cd "$tree" && find usr -type f -exec md5sum {} +) >"$tree/DEBIAN/md5sums"
    mkdir "$scratch/$name.deb"
    dpkg-deb --root-owner-group --build "$tree" "$scratch/$name.deb/scroller.deb" >/dev/null
    status=0
    "$tests/posix/package_test.sh" "$scratch/$name.deb/scroller.deb" "${@:2}" >"$scratch/said" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "$name: package_test.sh passed it, expected it to fail: lintian gives $expected"
    grep -qx 'FAIL: lintian rejects the package' "$scratch/said" ||
        fail "$name: package_test.sh said \"$(tail -n 1 "$scratch/said")\", expected \"FAIL: lintian rejects the package\""
    said=$(grep '^[EW]: ' "$scratch/said" | LC_ALL=C sort | paste -s -d ';' -)
    [ "$said" = "$expected" ] || fail "$name: lintian gave \"$said\", expected \"$expected\""
    echo "ok: $name: package_test.sh refuses it, as lintian gives $expected"
done 3<<'CASES'
NeitherCopyrightNorSection|rm usr/share/doc/scroller/copyright && sed -i '/^Section:/d' DEBIAN/control|E: scroller: no-copyright-file;W: scroller: recommended-field scroller.deb Section
ASynopsisStartingWithAnArticle|sed -i 's/^Description: .*/Description: A scroller of a built-in text/' DEBIAN/control|W: scroller: description-synopsis-starts-with-article
CASES
