#!/usr/bin/env bash
# A release made elsewhere must be the one the release check made (build/release-dist, kept by
# tests/reproducible.sh): ANOTHER_RELEASE (the fresh Debian 13's of tests/clean_machine.sh), which
# is not that release itself, has the same SHA256SUMS, line for line, and each EXE given (the
# Windows builds of the README on another machine) is the 32-bit zip's scroller.exe, byte for byte.
# The checks are also made on a bad input each (the release itself, a sum altered, a file left out,
# the 64-bit exe, no exe), and must fail there.
# Usage: tests/compare_releases.sh RELEASE ANOTHER_RELEASE EXE...
set -euo pipefail
cd "$(dirname "$0")/.."
tests=$PWD/tests
# shellcheck source=tests/support.sh
. "$tests/support.sh"
[[ -f ${1-}/SHA256SUMS && -f ${2-}/SHA256SUMS && $# -ge 3 ]] ||
    { echo "Usage: tests/compare_releases.sh RELEASE ANOTHER_RELEASE (directories with a SHA256SUMS) EXE..." >&2; exit 2; }
release=$1

echo "== The release made on another machine ($2) is the same, and so are the exes made there"
another() # DIRECTORY: not the release itself, by its real path, which would be the same as itself
{
    [[ $(realpath "$1") != "$(realpath "$release")" ]] ||
        fail "$1 is the release itself, $(shown "$(realpath "$release")"): expected a release made on another machine"
}
same_sums() # SHA256SUMS: the same as the release's, line for line
{
    [ "$(cat "$1")" = "$(cat "$release/SHA256SUMS")" ] ||
        fail "$1 differs from the release's SHA256SUMS in the lines of: $(diff "$release/SHA256SUMS" "$1" | sed -n 's/^[<>] [0-9a-f]*  //p' | sort -u | paste -s -d ' ' -)"
}
unzip -p "$release"/scroller-*-win32.zip '*/bin/scroller.exe' >"$scratch/released.exe"
released_exes() # EXE...: each the release's 32-bit scroller.exe, byte for byte, and at least one
{
    local exe
    (($#)) || fail "no exe given to compare with the release's 32-bit scroller.exe"
    for exe in "$@"; do
        cmp -s "$exe" "$scratch/released.exe" || fail "$exe is not the release's 32-bit scroller.exe"
    done
}
# compare OTHER SHA256SUMS EXE...: the other release, not the release itself, with these sums and
# exes, the release's.
compare() { another "$1" && same_sums "$2" && released_exes "${@:3}"; }
compare "$2" "$2/SHA256SUMS" "${@:3}"

# The same checks on a bad input each, where they must fail with their own line: the release
# itself as the other, named another way; the other release's sums with the 32-bit zip's altered,
# with a file left out; the 64-bit scroller.exe first and last among the EXEs given, and none.
awk '/-win32[.]zip$/ { sub(/^./, substr($0, 1, 1) == "0" ? "1" : "0") } 1' "$2/SHA256SUMS" >"$scratch/altered"
sed '/[.]buildinfo$/d' "$2/SHA256SUMS" >"$scratch/incomplete"
unzip -p "$release"/scroller-*-win64.zip '*/bin/scroller.exe' >"$scratch/win64.exe"
zip=$(basename "$release"/scroller-*-win32.zip) buildinfo=$(basename "$release"/scroller-*.buildinfo)
refuses "the release itself as the other" "$release/. is the release itself, $(shown "$(realpath "$release")"): expected a release made on another machine" \
    compare "$release/." "$2/SHA256SUMS" "${@:3}"
refuses "the other release's sums with a sum altered" "$scratch/altered differs from the release's SHA256SUMS in the lines of: $zip" \
    compare "$2" "$scratch/altered" "${@:3}"
refuses "the other release's sums with a file left out" "$scratch/incomplete differs from the release's SHA256SUMS in the lines of: $buildinfo" \
    compare "$2" "$scratch/incomplete" "${@:3}"
refuses "the 64-bit exe first" "$scratch/win64.exe is not the release's 32-bit scroller.exe" compare "$2" "$2/SHA256SUMS" "$scratch/win64.exe" "${@:3}"
refuses "the 64-bit exe last" "$scratch/win64.exe is not the release's 32-bit scroller.exe" compare "$2" "$2/SHA256SUMS" "${@:3}" "$scratch/win64.exe"
refuses "no exe" "no exe given to compare with the release's 32-bit scroller.exe" compare "$2" "$2/SHA256SUMS"

echo "ok: $2 has the release's $(sed -n '$=' "$release/SHA256SUMS") sums, and $(($# - 2)) exe made elsewhere is its 32-bit scroller.exe"
