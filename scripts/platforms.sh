#!/bin/sh
# Prints the platform table (platforms) without its comments, one platform a line: its name,
# processor, cpu, what it ships and what runs its tests; with KIND (linux or windows), those of that
# kind alone. A platform that ships with nothing to run its tests stops it, naming the platform, and
# then it prints nothing.
# Usage: scripts/platforms.sh [KIND]
set -eu
awk -v kind="${1-}" '
/^#/ || NF == 0 { next }
NF != 5 {
    printf "scripts/platforms.sh: %s (platforms, line %d) has %d fields, not 5: platform processor cpu ships tests\n", $1, NR, NF >"/dev/stderr"
    failed = 1; exit 1
}
$5 !~ /^(qemu-[a-z0-9_]+|wine|wine64)$/ {
    printf "scripts/platforms.sh: %s ships %s, and nothing runs its tests (platforms gives \"%s\", not qemu-<name>, wine or wine64)\n", $1, $4, $5 >"/dev/stderr"
    failed = 1; exit 1
}
kind == "" || index($1, kind "-") == 1 { rows[++count] = $1 " " $2 " " $3 " " $4 " " $5 }
END { if (!failed) for (i = 1; i <= count; i++) print rows[i] }
' "$(dirname "$0")/../platforms"
