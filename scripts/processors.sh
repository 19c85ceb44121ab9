#!/bin/sh
# Prints the Linux processors of the presets, as Debian names them, one a line: the SCROLLER_ARCH of
# CMakePresets.json, read with sed for a host that may have no CMake.
sed -n 's/.*"SCROLLER_ARCH": *"\([a-z0-9]*\)".*/\1/p' "$(dirname "$0")/../CMakePresets.json" | sort -u
