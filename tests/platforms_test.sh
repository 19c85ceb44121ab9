#!/bin/sh
# The platform table's reader (scripts/platforms.sh), run on tables of a good line and then a bad
# one: each bad line is refused with its own line on standard error, and nothing, not even the good
# line, is printed; the project's own table is read whole, one platform a line, and by each kind
# (linux, windows, wasi), that kind's lines alone.
# Usage: platforms_test.sh
set -eu
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

# The reader reads the table beside its own directory: a copy of it in a scratch tree reads the
# scratch table.
mkdir "$scratch/scripts"
cp "$tests/../scripts/platforms.sh" "$scratch/scripts/"
reader=$scratch/scripts/platforms.sh
good='linux-amd64 amd64 x86_64 deb,rpm,tgz qemu-x86_64'

# case|the bad line, the table's second|what the reader must say of it
bad_lines=$(cat <<'CASES'
SixFields|linux-arm64 arm64 aarch64 deb qemu-aarch64 extra|linux-arm64 (platforms, line 3) has 6 fields, not 5: platform processor tag ships runner
FourFields|linux-arm64 arm64 aarch64 deb|linux-arm64 (platforms, line 3) has 4 fields, not 5: platform processor tag ships runner
NoKindOfSystem|macos-arm64 arm64 arm64 tgz qemu-aarch64|macos-arm64 (platforms, line 3) is not named linux-, windows- or wasi-<processor>
NoProcessorInTheName|linux arm64 aarch64 deb qemu-aarch64|linux (platforms, line 3) is not named linux-, windows- or wasi-<processor>
I686UnderWine64|windows-x86 i686 win32 zip wine64|windows-x86 (platforms, line 3) ships zip, and nothing runs its tests: its runner is "wine64", not wine
X86_64UnderWine|windows-x64 x86_64 win64 zip wine|windows-x64 (platforms, line 3) ships zip, and nothing runs its tests: its runner is "wine", not wine64
WindowsShippingATarball|windows-x86 i686 win32 zip,tgz wine|windows-x86 (platforms, line 3) ships tgz, which is none of its files (zip)
WasiShippingADeb|wasi-wasm32 wasm32 wasm32 tgz,deb node|wasi-wasm32 (platforms, line 3) ships deb, which is none of its files (tgz)
LinuxShippingAZip|linux-arm64 arm64 aarch64 deb,zip qemu-aarch64|linux-arm64 (platforms, line 3) ships zip, which is none of its files (deb rpm tgz)
LinuxUnderWine|linux-arm64 arm64 aarch64 deb wine|linux-arm64 (platforms, line 3) ships deb, and nothing runs its tests: its runner is "wine", not qemu-<name>
LinuxUnderNode|linux-arm64 arm64 aarch64 deb node|linux-arm64 (platforms, line 3) ships deb, and nothing runs its tests: its runner is "node", not qemu-<name>
LinuxUnderAQemuLookalike|linux-arm64 arm64 aarch64 deb myqemu-aarch64|linux-arm64 (platforms, line 3) ships deb, and nothing runs its tests: its runner is "myqemu-aarch64", not qemu-<name>
WasiUnderQemu|wasi-wasm32 wasm32 wasm32 tgz qemu-x86_64|wasi-wasm32 (platforms, line 3) ships tgz, and nothing runs its tests: its runner is "qemu-x86_64", not node
CASES
)
ran=0
while IFS='|' read -r name line expected <&3; do
    printf '# platform processor tag ships runner\n%s\n%s\n' "$good" "$line" >"$scratch/platforms"
    status=0
    "$reader" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -ne 0 ] || fail "$name: the reader accepted \"$line\", expected it refused: $expected"
    [ ! -s "$scratch/out" ] || fail "$name: the reader printed \"$(head -n 1 "$scratch/out")\", expected nothing on standard output"
    [ "$(cat "$scratch/err")" = "scripts/platforms.sh: $expected" ] ||
        fail "$name: the reader said \"$(cat "$scratch/err")\", expected \"scripts/platforms.sh: $expected\""
    echo "ok: $name: \"$line\" refused: $expected"
    ran=$((ran + 1))
done 3<<CASES
$bad_lines
CASES
all_ran "the bad lines" "$bad_lines" "$ran"

# The project's own table: each line that is not a comment or blank, its words one space apart.
status=0
"$tests/../scripts/platforms.sh" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status/$(cat "$scratch/err")" = 0/ ] ||
    fail "the reader refused the project's table with status $status: $(cat "$scratch/err"), expected it read"
sed '/^[[:space:]]*#/d; /^[[:space:]]*$/d; s/[[:space:]][[:space:]]*/ /g' "$tests/../platforms" >"$scratch/expected"
cmp -s "$scratch/out" "$scratch/expected" ||
    fail "the reader printed $(wc -l <"$scratch/out") lines of the project's table, expected its $(wc -l <"$scratch/expected") platforms as they stand: $(diff "$scratch/expected" "$scratch/out" | sed -n 2p)"
echo "ok: the project's table read whole: $(cut -d ' ' -f 1 "$scratch/out" | paste -s -d ' ' -)"

# Each kind: the project's table's lines whose platform is named KIND-, as they stand.
for kind in linux windows wasi; do
    status=0
    "$tests/../scripts/platforms.sh" "$kind" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status/$(cat "$scratch/err")" = 0/ ] ||
        fail "the reader refused the project's table for $kind with status $status: $(cat "$scratch/err"), expected it read"
    awk -v kind="$kind" 'index($1, kind "-") == 1 { $1 = $1; print }' "$tests/../platforms" >"$scratch/expected"
    [ -s "$scratch/expected" ] || fail "the project's table has no $kind platform, expected at least one"
    cmp -s "$scratch/out" "$scratch/expected" ||
        fail "the reader printed $(cut -d ' ' -f 1 "$scratch/out" | paste -s -d ' ' -) for $kind, expected $(cut -d ' ' -f 1 "$scratch/expected" | paste -s -d ' ' -)"
    echo "ok: the project's $kind platforms read alone: $(cut -d ' ' -f 1 "$scratch/out" | paste -s -d ' ' -)"
done
