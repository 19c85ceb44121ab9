#!/bin/sh
# Makes the zip that cpack makes of the Windows build and checks that it holds scroller.exe as it was
# built, a console program that imports only Windows' own DLLs, and, beside bin/, the license and a
# short README.txt, with Windows line ends.
# Usage: zip_test.sh BUILD_DIR ZIP_NAME LICENSE EXE_CHECK_SCRIPT CMAKE -D...
# where CMAKE -D... is the command that runs EXE_CHECK_SCRIPT, up to the EXE it checks.
set -eu
build=$1 zip_name=$2 license=$3 exe_check=$4
shift 4
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
[ -f "$scratch/$zip_name" ] || fail "no $zip_name; cpack made: $(ls "$scratch")"
python3 - "$scratch/$zip_name" "$scratch/unpacked" "$license" <<'PYTHON'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
files = {name.split("/", 1)[1]: name for name in archive.namelist() if not name.endswith("/")}
if sorted(files) != ["LICENSE.txt", "README.txt", "bin/scroller.exe"]:
    sys.exit(f"FAIL: the zip holds {sorted(archive.namelist())}")
if archive.read(files["LICENSE.txt"]) != open(sys.argv[3], "rb").read().replace(b"\n", b"\r\n"):
    sys.exit("FAIL: LICENSE.txt is not the license with Windows line ends")
# Plain text with Windows line ends, naming the version and the zip's own folder.
readme = archive.read(files["README.txt"])
folder = sys.argv[1].rsplit("/", 1)[1].removesuffix(".zip")
if b"\n" in readme.replace(b"\r\n", b"") or b"\r" in readme.replace(b"\r\n", b""):
    sys.exit("FAIL: README.txt does not have Windows line ends throughout")
if any(byte > 0x7e or (byte < 0x20 and byte not in b"\r\n") for byte in readme):
    sys.exit("FAIL: README.txt is not plain ASCII text")
text = readme.decode()
# Explorer's Extract All unpacks the zip's one folder into a folder named after the zip.
for needed in ["scroller " + folder.split("-")[1], "cd ", f"\\{folder}\\{folder}\\bin", "double click", "LICENSE.txt"]:
    if needed not in text:
        sys.exit(f"FAIL: README.txt does not say {needed!r}")
if "@" in text:
    sys.exit("FAIL: README.txt has a placeholder left")
archive.extractall(sys.argv[2])
PYTHON
exe=$(find "$scratch/unpacked" -name scroller.exe)
cmp "$exe" "$build/scroller.exe" || fail "the zip's scroller.exe is not the one built"
"$@" -D EXE="$exe" -P "$exe_check"
echo "ok: $zip_name holds bin/scroller.exe, LICENSE.txt and README.txt"
