#!/usr/bin/env bash
# Builds the program and the bare loop with the program preset, then measures them side by side
# and prints the table. Takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ -e /etc/scroller-build-root ]] || exec scripts/build-root.sh bench/run.sh # what it needs is there
cmake --preset program >/dev/null
cmake --build --preset program --target scroller bare_loop
libfaketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')
echo "$(date -u +%Y-%m-%d), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(uname -sr)"
bench/measure.py build/program/scroller build/program/bench/bare_loop "$libfaketime"
