# shellcheck shell=sh
# What every test script shares, sourced by each (POSIX sh, as some of them are) once it has set
# `tests` to the directory this file is in:
#   tests=...; . "$tests/support.sh"
# It gives a scratch directory, removed on exit (after the script's own `on_exit`, if it defines
# one), `fail`, the figures of tests/figures, a path as the user finds it, a hang guard, a check of a
# check (`refuses`), a document's commands, the sped-up run of a program, and the hardening every
# Linux package's program must have.

# The figures every test expects, pinned once.
# shellcheck source=tests/figures
. "${tests:?the directory of support.sh}/figures"

# The test's own output, kept on descriptor 9, where `fail` says why even from a function whose
# output is sent elsewhere (into /dev/full, a pipe or a file); the commands the hang guard runs do
# not get it.
exec 9>&1
fail() { echo "FAIL: $*" >&9; exit 1; }

# In bash with errexit, a command that fails unchecked ends the script with one line that names it,
# its line and its status (a subshell's, in the line of the command that ran it): no script ends
# unexplained.
if [ -n "${BASH_VERSION-}" ]; then
    # shellcheck disable=SC3041 # bash's own
    set -E
    # shellcheck disable=SC3047,SC2016 # bash's own, expanded when it fires
    trap 'case $-/$BASHPID in *e*/"$$") echo "FAIL: ${BASH_SOURCE[0]-$0}: line $LINENO: \`$BASH_COMMAND\` failed with status $?" >&9 ;; esac' ERR
fi

scratch=$(mktemp -d)
on_exit() { :; } # what a script must undo before its scratch directory goes: it defines its own
trap 'on_exit; rm -rf "$scratch"' EXIT
# Stopped by a signal, a test ends as it would otherwise: through the clean-up above.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# shown FILE: FILE as the user finds it. Outside the build root, its /src/build is the clone's
# build/in-root (scripts/build-root.sh).
shown() {
    case $1 in
    /src/build/*) echo "build/in-root/${1#/src/build/}" ;;
    *) echo "$1" ;;
    esac
}

# The hang guard's grace: a command it stops with TERM is killed this many seconds later.
hang_kill_after=2

# ends_within SECONDS WHAT COMMAND [ARGUMENT...]: runs COMMAND, with its status, but fails with one
# line naming WHAT if it has not ended within SECONDS (then it is stopped, killed if it must be).
ends_within() {
    ends_within_seconds=$1 ends_within_what=$2
    shift 2
    ends_within_status=0
    timeout --kill-after="$hang_kill_after" "$ends_within_seconds" "$@" 9>&- || ends_within_status=$?
    # timeout's own status for a command it stopped, and for one it then had to kill.
    case $ends_within_status in
    124 | 137) fail "$ends_within_what did not end within $ends_within_seconds s: it hung" ;;
    esac
    return "$ends_within_status"
}

# all_ran WHAT TABLE RAN: a loop over the rows of TABLE, its cases, ran RAN of them: all, or the test
# fails naming WHAT.
all_ran() {
    all_ran_rows=$(printf '%s\n' "$2" | wc -l)
    [ "$all_ran_rows" -eq "$3" ] || fail "$1: its table has $all_ran_rows cases, but $3 ran"
}

# refuses WHAT EXPECTED CHECK [ARGUMENT...]: runs CHECK on a bad input, WHAT, where it must fail
# with a line of its own that begins FAIL: EXPECTED; or the test fails saying how it ended. All
# CHECK said stays in refuses_said.
refuses() {
    refuses_what=$1 refuses_expected=$2
    shift 2
    refuses_said=$( ("$@") 9>&1 2>&1) && fail "the check of $refuses_what passed it, where it must fail saying \"$refuses_expected\""
    printf '%s\n' "$refuses_said" | awk -v expected="FAIL: $refuses_expected" 'index($0, expected) == 1 { found = 1 } END { exit !found }' ||
        fail "the check of $refuses_what failed saying \"$(printf '%s\n' "$refuses_said" | tail -n 1)\", not \"FAIL: $refuses_expected\""
    echo "ok: the check of $refuses_what fails: $refuses_expected"
}

# block FILE NAME: the sh block of the document FILE that the mark <!-- test: NAME --> names, on the
# line before its fence; the test fails, naming the mark, if it is missing or doubled, or its block is
# not there or empty.
block() {
    block_mark="<!-- test: $2 -->"
    block_marks=$(grep -cxF -- "$block_mark" "$1") || true
    [ "$block_marks" -eq 1 ] || fail "$1 has $block_marks marks $block_mark, not one: the tests read the sh block after it"
    block_text=$(awk -v mark="$block_mark" '
        after == 1 { if ($0 != "```sh") exit 1; after = 2; next }
        after == 2 { if ($0 == "```") { closed = 1; exit } print; next }
        $0 == mark { after = 1 }
        END { if (!closed) exit 1 }' "$1") ||
        fail "$1's mark $block_mark is not on the line before a whole \`\`\`sh block"
    case $block_text in
    *[![:space:]]*) printf '%s\n' "$block_text" ;;
    *) fail "$1's sh block after $block_mark is empty" ;;
    esac
}

# sped_up WHAT LIBFAKETIME COMMAND [ARGUMENT...]: runs COMMAND, with its status, its clock sped up
# $speedup times by the libfaketime LIBFAKETIME (the library of COMMAND's own architecture). A whole
# run of the scroller then takes well under a second: one that has not ended within hang_s
# (tests/figures) seconds, on a busy machine, under QEMU or a sanitizer, has hung, and fails naming
# WHAT.
sped_up() {
    sped_up_what=$1 sped_up_library=$2
    shift 2
    ends_within "$hang_s" "$sped_up_what" env FAKETIME="+0 x$speedup" LD_PRELOAD="$sped_up_library" "$@"
}

# hardened PROGRAM FORTIFIED WHAT GNU_TYPE: hardening-check must find PROGRAM with every protection
# it knows (position-independent, stack-protected, with read-only relocations and immediate binding,
# and, unless FORTIFIED is no, with its C library calls fortified), and with control flow and branch
# protection wherever the toolchain gives them to a whole program: a program of nothing, built with
# the same processor's flags for them (-fcf-protection on x86, -mbranch-protection=standard on
# 64-bit ARM), shows whether it does (Debian 12's C start files carry no such marking, so that no
# program linked there has it); or the test fails naming WHAT. What it found is shown. It
# disassembles PROGRAM with the `objdump` it finds first on the PATH: for a program of another
# processor (GNU_TYPE, such as aarch64-linux-gnu), that processor's.
hardened() {
    mkdir -p "$scratch/objdump"
    ln -sf "$(command -v "$4-objdump" || command -v objdump)" "$scratch/objdump/objdump"
    case $4 in
    x86_64-* | i?86-*) hardened_flags=-fcf-protection ;;
    aarch64-*) hardened_flags=-mbranch-protection=standard ;;
    *) hardened_flags= ;;
    esac
    echo 'int main(void) { return 0; }' | "$4-gcc" $hardened_flags -x c -o "$scratch/nothing" -
    hardened_not_required=
    [ "$2" != no ] || hardened_not_required=--nofortify
    hardened_probe=$(PATH=$scratch/objdump:$PATH hardening-check "$scratch/nothing" || true)
    case $hardened_probe in *'Control flow integrity: no'*) hardened_not_required="$hardened_not_required --nocfprotection" ;; esac
    case $hardened_probe in *'Branch Protection: no'*) hardened_not_required="$hardened_not_required --nobranchprotection" ;; esac
    # shellcheck disable=SC2086 # its words are options
    PATH=$scratch/objdump:$PATH hardening-check $hardened_not_required "$1" ||
        fail "$3: hardening-check finds it not hardened"
}

# stack_not_executable PROGRAM WHAT: PROGRAM's stack cannot be executed (which hardening-check does
# not look at), or the test fails naming WHAT.
stack_not_executable() {
    [ "$(readelf -lW "$1" | awk '$1 == "GNU_STACK" { print $7 }')" = RW ] || fail "$2's stack is executable"
}

# programs_of ARCH: from now on, programs of the Debian architecture ARCH (arm64, s390x, ...) find
# their libraries as in the builds for it (scripts/library-root.sh); and `gnu_type` is its GNU type
# (such as s390x-linux-gnu).
programs_of() {
    # shellcheck disable=SC2034 # the caller's
    gnu_type=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    unset QEMU_LD_PREFIX
    programs_of_root=$("$tests/../scripts/library-root.sh" "$1")
    if [ -n "$programs_of_root" ]; then
        QEMU_LD_PREFIX=$programs_of_root
        export QEMU_LD_PREFIX
    fi
}

# libfaketime ARCH: the libfaketime for the Debian architecture ARCH, from Debian's multiarch or
# beside the libraries its programs find.
libfaketime() {
    libfaketime_multiarch=$(dpkg-architecture -a "$1" -qDEB_HOST_MULTIARCH 2>/dev/null)
    for libfaketime_path in "" "$("$tests/../scripts/library-root.sh" "$1")"; do
        libfaketime_path=$libfaketime_path/usr/lib/$libfaketime_multiarch/faketime/libfaketime.so.1
        [ ! -e "$libfaketime_path" ] || { echo "$libfaketime_path"; return; }
    done
    fail "no libfaketime for $1 (scripts/build-root.list says where the build root takes it)"
}

# install_table README: the rows of README's install table, the one headed
# | platform | `<processor>` | `<tag>` | files |, one a line, as the number of its line and then the
# first four words of the platform table (scripts/platforms.sh): platform, processor, tag and ships
# ("deb,rpm,tgz"). It prints nothing where README has no such table.
install_table() {
    awk -F '|' '
        /^\| *platform *\| *`<processor>` *\| *`<tag>` *\| *files *\| *$/ { table = 1; next }
        table && /^\|[-| ]*\| *$/ { next }
        table && /^\|/ { for (i = 2; i <= 5; i++) gsub(/[` ]/, "", $i); print NR, $2, $3, $4, $5; next }
        table { exit }' "$1"
}

# readme_files README VERSION: the release's files README describes, for VERSION, one a line,
# sorted: for each row of its install table, each kind of file it names there, by the name its
# system's bullet of that kind gives (- Linux deb, `scroller_<version>_<processor>.deb`: ...), with
# the row's <processor> and <tag>; and each name the bullet "- Any platform: ..." gives. The test
# fails, naming the line, at a kind of file no bullet names.
readme_files() {
    readme_files_said=$(
        install_table "$1" | awk -v version="$2" '
            function take(text) {
                if (match(text, /^- (Linux|Windows|WASI) (deb|rpm|tgz|zip), `[^`]*`/)) {
                    split(substr(text, 3, RLENGTH - 2), words, /[ ,`]+/)
                    named[tolower(words[1]) " " words[2]] = words[3]
                } else if (text ~ /^- Any platform:/)
                    while (match(text, /`scroller[-_]<version>[^`]*`/)) {
                        any[++anys] = substr(text, RSTART + 1, RLENGTH - 2)
                        text = substr(text, RSTART + RLENGTH)
                    }
            }
            FILENAME == "-" { line[++rows] = $1; platform[rows] = $2; processor[rows] = $3; tag[rows] = $4; ships[rows] = $5; next }
            bullet != "" && /^  / { sub(/^ +/, " "); bullet = bullet $0; next }
            bullet != "" { take(bullet); bullet = "" }
            /^- / { bullet = $0 }
            END {
                if (bullet != "") take(bullet)
                for (i = 1; i <= rows; i++) {
                    os = substr(platform[i], 1, index(platform[i], "-") - 1)
                    count = split(ships[i], kinds, ",")
                    for (k = 1; k <= count; k++) {
                        name = named[os " " kinds[k]]
                        if (name == "") {
                            printf "README.md, line %d: %s ships %s, and no bullet \"- %s %s, `scroller...`: ...\" names that file\n", line[i], platform[i], kinds[k], os == "wasi" ? "WASI" : toupper(substr(os, 1, 1)) substr(os, 2), kinds[k]
                            exit 1
                        }
                        gsub(/<processor>/, processor[i], name)
                        gsub(/<tag>/, tag[i], name)
                        names = names name "\n"
                    }
                }
                for (i = 1; i <= anys; i++) names = names any[i] "\n"
                gsub(/<version>/, version, names)
                printf "%s", names
            }' - "$1"
    ) || fail "$readme_files_said"
    printf '%s\n' "$readme_files_said" | LC_ALL=C sort -u
}
