#!/bin/sh
# Makes the zip that cpack makes of the Windows build and checks that it holds scroller.exe alone,
# still a console program that imports only Windows' own DLLs once stripped.
# Usage: zip_test.sh BUILD_DIR ZIP_NAME CMAKE OBJDUMP PE_FORMAT EXE_CHECK_SCRIPT
set -eu
build=$1 zip_name=$2 cmake=$3 objdump=$4 format=$5 exe_check=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
[ -f "$scratch/$zip_name" ] || { echo "FAIL: no $zip_name; cpack made: $(ls "$scratch")"; exit 1; }
python3 - "$scratch/$zip_name" "$scratch/unpacked" <<'PYTHON'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
files = [name for name in archive.namelist() if not name.endswith("/")]
if [name.split("/", 1)[1] for name in files] != ["bin/scroller.exe"]:
    sys.exit(f"FAIL: the zip holds {files}")
archive.extractall(sys.argv[2])
PYTHON
"$cmake" -D EXE="$(find "$scratch/unpacked" -name scroller.exe)" -D OBJDUMP="$objdump" -D FORMAT="$format" \
    -P "$exe_check"
echo "ok: $zip_name holds bin/scroller.exe"
