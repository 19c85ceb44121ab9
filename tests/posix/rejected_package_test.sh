#!/bin/bash
# package_test.sh on bad packages, each made from the good one (the one cpack makes of a build, or
# one given) with one fault: each must fail with its own line. lintian's errors fail it, and so do
# its warnings alone, with the lintian lines the fault gives; the faults lintian lets through fail
# the package's own checks: its dependencies, its files, its license, its program's hardening, the
# bytes its program writes.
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

# rebuilt NAME FAULT: the good package with FAULT made in its tree, as $scratch/NAME.deb/scroller.deb.
rebuilt() {
    local tree=$scratch/$1
    cp -a "$scratch/good" "$tree"
    (cd "$tree" && eval "$2")
    (cd "$tree" && find usr -type f -exec md5sum {} +) >"$tree/DEBIAN/md5sums"
    mkdir "$scratch/$1.deb"
    dpkg-deb --root-owner-group --build "$tree" "$scratch/$1.deb/scroller.deb" >/dev/null
}
# lintian_gives NAME LINES: package_test.sh, refusing it, showed what lintian gave: LINES (";"
# between them), or none.
lintian_gives() {
    local said
    said=$(printf '%s\n' "$refuses_said" | { grep '^[EW]: ' || true; } | LC_ALL=C sort | paste -s -d ';' -)
    [ "$said" = "$2" ] || fail "$1: lintian gave \"$said\", expected \"$2\""
}

# A small program, as hardened as the build's but for one protection left out (below), takes this
# processor's protection of its branches too.
# shellcheck disable=SC2034 # read by the faults, through eval
case $(uname -m) in
x86_64 | i?86) branch_protection=-fcf-protection ;;
aarch64) branch_protection=-mbranch-protection=standard ;;
*) branch_protection= ;;
esac

# case|its fault, made in the package's tree|the line package_test.sh fails with|the lintian lines
# it gives, ";" between them (none for a fault lintian lets through)
cases=$(cat <<'CASES'
NeitherCopyrightNorSection|rm usr/share/doc/scroller/copyright && sed -i '/^Section:/d' DEBIAN/control|lintian rejects the package|E: scroller: no-copyright-file;W: scroller: recommended-field scroller.deb Section
ASynopsisStartingWithAnArticle|sed -i 's/^Description: .*/Description: A scroller of a built-in text/' DEBIAN/control|lintian rejects the package|W: scroller: description-synopsis-starts-with-article
ALazilyBoundProgram|cc -x c -O2 -s -fPIE -pie -fstack-protector-strong -fstack-clash-protection $branch_protection -D_FORTIFY_SOURCE=2 -Wl,-z,relro,-z,lazy -o usr/bin/scroller - <<<$'#include <stdio.h>\nint main(int argc, char **argv) { char b[64]; snprintf(b, sizeof b, "%s", argv[argc - 1]); return b[0]; }'|the installed scroller: hardening-check finds it not hardened|
AnotherVersion|sed -i 's/^Version: .*/Version: 0.9/' DEBIAN/control|the package's version is 0.9, not VERSION|
ADependencyBesideTheCLibrary|sed -i 's/^Depends: .*/&, zlib1g/' DEBIAN/control|the package should depend on libc6 alone|
ANewerCLibrary|sed -i 's/^Depends: .*/Depends: libc6 (>= 2.99)/' DEBIAN/control|the package needs a C library newer than GLIBC|
AFileMore|cp usr/share/doc/scroller/copyright usr/share/doc/scroller/README|unexpected files: ./usr/bin/scroller|
ACopyrightWithOtherTerms|sed -i 's/WITHOUT WARRANTY OF ANY KIND/WITH NO WARRANTY/' usr/share/doc/scroller/copyright|the copyright file does not carry the license|
AProgramWithAWordChanged|LC_ALL=C sed -i 's/Hello there/Jello there/' usr/bin/scroller|the installed scroller wrote the wrong bytes|
CASES
)
ran=0
while IFS='|' read -r name fault expected lintian <&3; do
    rebuilt "$name" "$fault"
    expected=${expected//VERSION/$version}
    refuses "$name" "${expected//GLIBC/$glibc}" "$tests/posix/package_test.sh" "$scratch/$name.deb/scroller.deb" "${@:2}"
    lintian_gives "$name" "$lintian"
    ran=$((ran + 1))
done 3<<<"$cases"
all_ran "the bad packages" "$cases" "$ran"
