#!/usr/bin/env bash
# Builds what ships twice from the sources as they stand, each time in a directory of its own and
# with SOURCE_DATE_EPOCH unset, and checks that it comes out byte for byte the same: the Linux
# scroller and its .deb, and the 32-bit scroller.exe and its zip. Prints the hashes it compared.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build_in() {
    local copy=$1
    mkdir -p "$copy"
    tar --exclude=./build -cf - . | tar -xf - -C "$copy"
    (
        cd "$copy"
        unset SOURCE_DATE_EPOCH
        cmake --preset release >/dev/null
        cmake --build --preset release >/dev/null
        (cd build/release && cpack >/dev/null)
        cmake --preset windows-x86 -D BUILD_TESTING=OFF -D SCROLLER_STATIC_CHECKS=OFF >/dev/null
        cmake --build --preset windows-x86 >/dev/null
        (cd build/windows-x86 && cpack >/dev/null)
        sha256sum build/release/scroller build/release/scroller_*.deb \
            build/windows-x86/scroller.exe build/windows-x86/scroller-*-win32.zip
    ) >"$copy.sha256"
}

start=$SECONDS
for copy in "$scratch/first" "$scratch/then/a/second"; do
    echo "Building in $copy, $((SECONDS - start)) s after the first build began"
    build_in "$copy"
done
paste "$scratch/first.sha256" "$scratch/then/a/second.sha256" |
    awk '{ same = $1 == $3; print (same ? "same  " : "DIFFER"), $1, $3, $2; if (!same) differ = 1 } END { exit differ }' ||
    { echo "FAIL: the two builds differ"; exit 1; }
echo "ok: both builds gave the same artifacts"
