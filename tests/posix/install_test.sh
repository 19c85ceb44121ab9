#!/bin/sh
# Installs the build under a scratch prefix, as `cmake --install` does for any system, and checks
# what it put there: the program, its manual page and the license as plain text; none of the
# Debian package's own files.
# Usage: install_test.sh BUILD_DIR LICENSE
set -eu
build=$1 license=$2
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

cmake --install "$build" --prefix "$scratch" >/dev/null
files=$(cd "$scratch" && find . -type f | sort)
[ "$files" = "./bin/scroller
./share/doc/scroller/LICENSE
./share/man/man1/scroller.1.gz" ] || fail "unexpected files: $files"
[ -x "$scratch/bin/scroller" ] || fail "bin/scroller is not executable"
cmp "$scratch/share/doc/scroller/LICENSE" "$license" || fail "the installed LICENSE is not the license"
gzip -dc "$scratch/share/man/man1/scroller.1.gz" | grep -q '^\.TH SCROLLER 1 ' || fail "the manual page is not one"
echo "ok: $(echo "$files" | tr '\n' ' ')"
