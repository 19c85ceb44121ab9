#!/bin/sh
# Reads the platform table (platforms), the one reader of it: prints its platforms, one a line, as
# five words (platform, processor, tag, ships, runner); with KIND (linux, windows or wasi), those of
# that kind alone. A line that is not a whole platform stops it, naming the platform, and then it
# prints nothing: a name that is not linux-*, windows-* or wasi-*, a file it ships that its system
# has none of, or a runner that is not its own (QEMU for Linux; 32-bit Wine for i686, 64-bit for
# x86_64; Node for WASI), so that no platform ships with nothing to run its tests.
# Usage: scripts/platforms.sh [KIND]
set -eu
awk -v kind="${1-}" '
function refuse(why) {
    printf "scripts/platforms.sh: %s (platforms, line %d) %s\n", $1, NR, why >"/dev/stderr"
    failed = 1
    exit 1
}
/^[ \t]*(#|$)/ { next }
NF != 5 { refuse("has " NF " fields, not 5: platform processor tag ships runner") }
$1 !~ /^(linux|windows|wasi)-[a-z0-9-]+$/ { refuse("is not named linux-, windows- or wasi-<processor>") }
{
    os = substr($1, 1, index($1, "-") - 1)
    shippable = os == "linux" ? "deb rpm tgz" : os == "windows" ? "zip" : "tgz"
    count = split($4, files, ",")
    for (i = 1; i <= count; i++)
        if (index(" " shippable " ", " " files[i] " ") == 0)
            refuse("ships " files[i] ", which is none of its files (" shippable ")")
    runner = os == "linux" ? "qemu-<name>" : os == "wasi" ? "node" : $2 == "i686" ? "wine" : $2 == "x86_64" ? "wine64" : "none"
    if (os == "linux" ? $5 !~ /^qemu-[a-z0-9_]+$/ : $5 != runner)
        refuse("ships " $4 ", and nothing runs its tests: its runner is \"" $5 "\", not " runner)
}
kind == "" || kind == os { rows[++rows_count] = $1 " " $2 " " $3 " " $4 " " $5 }
END { if (!failed) for (i = 1; i <= rows_count; i++) print rows[i] }
' "$(dirname "$0")/../platforms"
