#!/usr/bin/env bash
# The release must come out the same whoever makes it, wherever and whenever, from git or from its
# own source tarball:
# 1. reprotest makes it twice in copies of the checkout (scripts/release.sh), the second time
#    varying everything it can vary on this machine, and compares every file in dist/;
# 2. the distcheck: the release reprotest made without variations, then again from its source
#    tarball, unpacked in another directory some seconds later with no git there, must give the
#    same SHA256SUMS; and there, from the tarball alone, the program builds with the README's
#    command and the default preset's tests pass. This is where the test command runs those tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
first=$scratch/first/scroller second=$scratch/then/a/second

echo "== The release made twice by reprotest, the second time with its variations"
# The files git tracks, as they stand in the working tree, and git itself.
mkdir -p "$first"
git ls-files -z | tar --null --files-from=- -cf - .git | tar -xf - -C "$first"
# user_group is left out: it needs a second user account and sudo.
(cd "$first" && reprotest --vary=-user_group --no-diffoscope --store-dir "$scratch/reprotest" \
    'scripts/release.sh >/dev/null' 'dist/*') 2>&1 | grep -v '^WARNING:\|setlocale'
release=$scratch/reprotest/control/source-root/dist # made in a copy of the checkout, as it stands

echo "== The source tarball holds exactly the files git tracks, and so does CPack's source package"
tracked=$(cd "$first" && git ls-files | LC_ALL=C sort)
[ "$(tar -tzf "$release"/scroller-*.tar.gz | sed 's,^[^/]*/,,' | LC_ALL=C sort)" = "$tracked" ] ||
    { echo "FAIL: the source tarball does not hold exactly the files git tracks"; exit 1; }
(cd "$first" && cmake --preset release >/dev/null && cpack --config build/release/CPackSourceConfig.cmake >/dev/null)
[ "$(tar -tzf "$first"/scroller-*.tar.gz | grep -v '/$' | sed 's,^[^/]*/,,' | LC_ALL=C sort)" = "$tracked" ] ||
    { echo "FAIL: CPack's source package does not hold exactly the files git tracks"; exit 1; }

echo "== The release made again from its source tarball, elsewhere, later, with no git"
sleep 2
mkdir -p "$second"
tar -xzf "$release"/scroller-*.tar.gz -C "$second" --strip-components=1
(cd "$second" && scripts/release.sh)
diff "$release/SHA256SUMS" "$second/dist/SHA256SUMS" ||
    { echo "FAIL: the release from the source tarball differs from the one from the checkout"; exit 1; }

echo "== From the source tarball: the README's run command builds, and the default preset's tests pass"
cd "$second"
cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
cmake --preset default -D SCROLLER_REQUIRE_ALL_TESTS=ON >/dev/null
cmake --build --preset default >/dev/null
ctest --preset default
echo "ok: the same release from git and from its tarball; the tarball builds and passes its tests"
