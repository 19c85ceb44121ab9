#!/bin/sh
# Checks a Debian package, the one cpack makes of a build or one given: has lintian check it, checks
# its name, fields, files and license, installs it into a scratch root with dpkg -x and runs the
# installed scroller with its clock sped up.
# Usage: package_test.sh BUILD_DIR|DEB VERSION LIBFAKETIME SOURCE_DIR FORTIFIED [ARCHITECTURE]
# where FORTIFIED is yes when the build fortifies the C library's calls, or no, and ARCHITECTURE is the
# package's, if not this machine's.
set -eu
package=$1 version=$2 libfaketime=$3 source=$4 fortified=$5 architecture=${6:-$(dpkg --print-architecture)}
license=$source/LICENSE
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

deb=$package
if [ -d "$package" ]; then
    cpack -G DEB --config "$package/CPackConfig.cmake" -B "$scratch/out" >/dev/null
    deb=$scratch/out/scroller_${version}_$architecture.deb
    [ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"
fi

# Debian's own checks: any error or warning fails, and what it merely notes is shown; of that, a
# binary built without a hardening flag fails too (but for fortification, in a build without it).
lintian --fail-on error,warning --info "$deb" 2>/dev/null >"$scratch/lintian" ||
    { cat "$scratch/lintian"; fail "lintian rejects the package"; }
cat "$scratch/lintian"
not_hardened=$(grep ' hardening-' "$scratch/lintian" || true)
[ "$fortified" = yes ] || not_hardened=$(echo "$not_hardened" | grep -v ' hardening-no-fortify-functions' || true)
[ -z "$not_hardened" ] || fail "lintian finds the program not hardened"

[ "$(dpkg-deb -f "$deb" Package)" = scroller ] || fail "the package's name is $(dpkg-deb -f "$deb" Package), not scroller"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -qx 'libc6 (>= [0-9.]*)' || fail "the package should depend on libc6 alone"
# The README promises it to systems with the C library the figures name, or later.
dpkg --compare-versions "$(echo "$depends" | sed 's/.*>= \(.*\))/\1/')" le "$glibc" ||
    fail "the package needs a C library newer than $glibc"

dpkg -x "$deb" "$scratch/root"
files=$(cd "$scratch/root" && find . -type f | sort)
[ "$files" = "./usr/bin/scroller
./usr/share/doc/scroller/changelog.gz
./usr/share/doc/scroller/copyright
./usr/share/man/man1/scroller.1.gz" ] || fail "unexpected files: $files"

# The copyright file: Debian's machine-readable format, with the license's own holder and terms.
python3 - "$scratch/root/usr/share/doc/scroller/copyright" "$license" <<'PYTHON' || fail "the copyright file does not carry the license"
import sys
fields = {}
for line in open(sys.argv[1]).read().splitlines():
    if line.startswith(" "):
        fields[name] += "\n" + ("" if line == " ." else line[1:])
    elif line:
        name, _, value = line.partition(": ")
        fields[name] = value
license = open(sys.argv[2]).read()
holder = license.splitlines()[2].removeprefix("Copyright (c) ")
terms = license[license.index("Permission"):].strip()
expected = {"Format": "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
            "Files": "*", "Copyright": holder, "License": "Expat\n" + terms}
for name, value in expected.items():
    if fields.get(name) != value:
        sys.exit(f"{name}: {fields.get(name)!r}, expected {value!r}")
PYTHON

# The hardening a Debian build gets, and a stack that cannot be executed.
hardened "$scratch/root/usr/bin/scroller" "$fortified" "the installed scroller" \
    "$(dpkg-architecture -a "$architecture" -qDEB_HOST_GNU_TYPE 2>/dev/null)"
stack_not_executable "$scratch/root/usr/bin/scroller" "the installed scroller"

sped_up "the installed scroller" "$libfaketime" "$scratch/root/usr/bin/scroller" >"$scratch/stream" ||
    fail "the installed scroller exited with $?"
[ "$(sha256sum <"$scratch/stream")" = "$stream_sha256  -" ] || fail "the installed scroller wrote the wrong bytes"
echo "ok: $(basename "$deb") installs /usr/bin/scroller and its manual page, and the scroller runs"
