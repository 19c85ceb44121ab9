#!/bin/sh
# Makes the zip that cpack makes of the Windows build and checks that it holds scroller.exe as it was
# built, a console program that imports only Windows' own DLLs, and the license beside bin/, with
# Windows line ends.
# Usage: zip_test.sh BUILD_DIR ZIP_NAME LICENSE EXE_CHECK_SCRIPT CMAKE -D...
# where CMAKE -D... is the command that runs EXE_CHECK_SCRIPT, up to the EXE it checks.
set -eu
build=$1 zip_name=$2 license=$3 exe_check=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
[ -f "$scratch/$zip_name" ] || fail "no $zip_name; cpack made: $(ls "$scratch")"
python3 - "$scratch/$zip_name" "$scratch/unpacked" "$license" <<'PYTHON'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
files = {name.split("/", 1)[1]: name for name in archive.namelist() if not name.endswith("/")}
if sorted(files) != ["LICENSE.txt", "bin/scroller.exe"]:
    sys.exit(f"FAIL: the zip holds {sorted(archive.namelist())}")
if archive.read(files["LICENSE.txt"]) != open(sys.argv[3], "rb").read().replace(b"\n", b"\r\n"):
    sys.exit("FAIL: LICENSE.txt is not the license with Windows line ends")
archive.extractall(sys.argv[2])
PYTHON
exe=$(find "$scratch/unpacked" -name scroller.exe)
cmp "$exe" "$build/scroller.exe" || fail "the zip's scroller.exe is not the one built"
"$@" -D EXE="$exe" -P "$exe_check"
echo "ok: $zip_name holds bin/scroller.exe and LICENSE.txt"
