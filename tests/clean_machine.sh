#!/usr/bin/env bash
# What README.md and CONTRIBUTING.md tell a newcomer to type, typed on a fresh Debian: a minbase root
# of the Debian given (12 or 13, with its updates and security updates), made with mmdebstrap, with
# git and an ordinary user, `newcomer`, entered as a container is, by bubblewrap (scripts/roots.sh).
# Each run gets a fresh copy of it, so that it has exactly the packages its document names, with the
# files git tracks as they stand, and reads each command from the document itself: the sh block
# after a mark <!-- test: NAME --> (block, below), each read before the run begins:
# - readme: README.md's packages, then its build command as root; sped up, its program writes the
#   whole stream with the pinned digest, its manual page is where the README reads it, and, without
#   GoogleTest, CONTRIBUTING.md's loop stops with one line saying what to install;
# - windows: README.md's packages for Windows, then its command, as root; its exe is kept, for the
#   release check to compare with the release's;
# - contributing: CONTRIBUTING.md's packages as root, then its loop as the newcomer, and again after
#   a one-line change; then the package label's tests, with the tools CONTRIBUTING.md's table names;
# - release: CONTRIBUTING.md's packages for the release as root, then its release command, which
#   makes or reuses the build root in the user's cache directory (this machine's, shared with it),
#   then README.md's check of the downloads; nothing may be left in /tmp or /var/tmp. Its dist/ is
#   kept, for the release check to compare with its own.
# - wasi: README.md's runtime for that Debian, then the release's WebAssembly tarball unpacked and
#   run with README.md's command, as the newcomer, in the cases of tests/runs_test.sh.
# - root: makes the root, which the others need, as the tarball build/clean-machine/debian-<version>.tar.
# apt's question before it installs is answered yes, as the newcomer would. A command that fails
# stops the run with one line naming the document, the command and the line that says why; all the
# run said is in build/clean-machine/debian-<version>-<run>.log. It runs in the build root.
# Usage: tests/clean_machine.sh 12|13 root|readme|windows|contributing|release|wasi
set -euo pipefail
cd "$(dirname "$0")/.."
tests=$PWD/tests
# shellcheck source=tests/support.sh
. "$tests/support.sh"
# shellcheck source=scripts/roots.sh
. scripts/roots.sh
version=$1 run=$2
case $version in
12) suite=bookworm ;;
13) suite=trixie ;;
*) fail "no Debian $version here: 12 or 13" ;;
esac
here=$PWD/build/clean-machine
base=$here/debian-$version
copy=$here/debian-$version-$run log=$here/debian-$version-$run.log
shown=$(shown "$log")

if [[ $run == root ]]; then
    mkdir -p "$here"
    remove_root "$base" # as an earlier version kept it
    rm -f "$base.tar.part"
    # shellcheck disable=SC2016 # the hooks' own
    mmdebstrap --quiet --skip=output/mknod --format=tar --variant=minbase --include=git \
        --customize-hook='echo "APT::Get::Assume-Yes \"true\";" >"$1/etc/apt/apt.conf.d/90newcomer-says-yes"' \
        --customize-hook='echo force-unsafe-io >"$1/etc/dpkg/dpkg.cfg.d/unsafe-io"' \
        --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash newcomer' \
        "$suite" "$base.tar.part" \
        "deb http://deb.debian.org/debian $suite main" "deb http://deb.debian.org/debian $suite-updates main" \
        "deb http://deb.debian.org/debian-security $suite-security main" >"$log" 2>&1 ||
        fail "mmdebstrap could not make a Debian $version root: $(awk -f scripts/why.awk "$log") (all it said: $shown)"
    mv "$base.tar.part" "$base.tar"
    echo "ok: a fresh Debian $version"
    exit
fi
[[ -f $base.tar ]] || fail "no Debian $version root: tests/clean_machine.sh $version root makes it"
remove_root "$copy"
# Unpacked anew for each run, its files owned as on a machine, and removed once it ends: what stays
# in build/ is a tarball, the user's to remove.
on_exit() { remove_root "$copy"; }
mkdir "$copy"
tar -x --numeric-owner --exclude='./dev/?*' -f "$base.tar" -C "$copy"
: >"$log"
# in_copy USER COMMAND: runs the bash COMMAND as USER (root or newcomer) in their home in the copy,
# with this script's standard input; the machine's cache of the build root is the user's too. Run
# by what `within` holds (step's time limit), if anything.
within=()
in_copy() {
    mkdir -p "$copy/root/.cache/scroller"
    "${within[@]}" scripts/roots.sh enter_root "$copy" writable "$1" "" /var/cache/scroller:/root/.cache/scroller -- bash -c "$2"
}
# step WHAT USER COMMAND: runs COMMAND as USER in the copy, with all it says in the run's log; if it
# fails, or has not ended within 30 minutes, the run stops with one line naming WHAT and the
# command, and the line of its output that says why. timeout's signal stops bubblewrap, which
# scripts/roots.sh became that entered the copy, and all in the copy dies with it, whatever it does
# with it.
step() {
    local said=$scratch/said status=0 within=(timeout 1800)
    echo "== $1, as $2: $3" >>"$log"
    in_copy "$2" "$3" </dev/null >"$said" 2>&1 || status=$?
    cat "$said" >>"$log"
    ((status != 124)) || fail "Debian $version: $1: \`$3\` had not ended within 30 minutes (all it said: $shown)"
    ((status == 0)) || fail "Debian $version: $1: \`$3\` failed: $(awk -f scripts/why.awk "$said") (all it said: $shown)"
}
# The sources a newcomer clones, as the files git tracks stand here, in USER's home in the copy.
sources() { # USER
    git ls-files -z | tar --null --files-from=- -cf - |
        in_copy "$1" 'mkdir scroller && tar -xf - -C scroller && cd scroller && git init -q && git add --all' >>"$log" 2>&1 ||
        fail "the sources could not be put in the Debian $version copy"
}
# A file of the copy, seen from here.
copied() { echo "$copy$1"; }
started=$SECONDS
case $run in
readme)
    packages=$(block README.md readme-packages)
    command=$(block README.md readme-build)
    loop=$(block CONTRIBUTING.md loop)
    sources root
    step "README.md's packages" root "$packages"
    [[ $command == *" && build/program/scroller" ]] || fail "README.md's build command no longer runs build/program/scroller"
    step "README.md's build" root "cd scroller && ${command% && build/program/scroller}"
    manual=$(grep -o 'man -l [^`]*' README.md | cut -d ' ' -f 3)
    [[ -f $(copied "/root/scroller/$manual") ]] || fail "README.md reads the manual page at $manual, which the build does not leave"
    sped_up "the program README.md builds on Debian $version" "$(libfaketime "$(dpkg --print-architecture)")" \
        "$(copied /root/scroller/build/program/scroller)" >"$scratch/stream"
    [[ $(sha256sum <"$scratch/stream") == "$stream_sha256  -" ]] ||
        fail "the program README.md builds on Debian $version does not write the pinned stream"
    # README.md's packages bring no GoogleTest: there, CONTRIBUTING.md's loop stops at once, saying
    # in one line what to install.
    ! said=$(in_copy root "cd scroller && $loop" </dev/null 2>&1) ||
        fail "CONTRIBUTING.md's loop passed without GoogleTest"
    grep -qx '  The tests need GoogleTest: on Debian, apt-get install libgtest-dev' <<<"$said" ||
        fail "CONTRIBUTING.md's loop without GoogleTest does not say in one line to install libgtest-dev: $(tail -n 1 <<<"$said")"
    echo "ok: README.md's packages and build command on a fresh Debian $version; its program writes the pinned stream; without GoogleTest the loop says what to install ($((SECONDS - started)) s)"
    ;;
windows)
    packages=$(block README.md readme-windows-packages)
    command=$(block README.md readme-windows-build)
    sources root
    step "README.md's packages for Windows" root "$packages"
    step "README.md's Windows build" root "cd scroller && $command"
    cp "$(copied /root/scroller/build/windows-x86-program/scroller.exe)" "$here/debian-$version-scroller.exe"
    echo "ok: README.md's packages and build command for Windows on a fresh Debian $version ($((SECONDS - started)) s)"
    ;;
contributing)
    packages=$(block CONTRIBUTING.md loop-packages)
    loop=$(block CONTRIBUTING.md loop)
    step "CONTRIBUTING.md's packages" root "$packages"
    sources newcomer
    started=$SECONDS
    step "CONTRIBUTING.md's loop" newcomer "cd scroller && $loop"
    first=$((SECONDS - started)) started=$SECONDS
    step "CONTRIBUTING.md's loop after a change" newcomer \
        "cd scroller && echo '// a change' >>src/scroll.cpp && $loop"
    again=$((SECONDS - started))
    # Without libfaketime and strace, configure lists the tests it leaves out, with what each lacks,
    # under the heading CONTRIBUTING.md gives.
    awk '/Tests not run here, for want of a tool/ { listed = 1; next } /^-- / { listed = 0 }
         listed && /libfaketime/ { found = 1 } END { exit !found }' "$log" ||
        fail "CONTRIBUTING.md's loop did not list the tests it left out for want of libfaketime, as CONTRIBUTING.md says"
    # The package label's tests, with the tools CONTRIBUTING.md's table names for them, each a Debian
    # package: this Debian's own hardening-check judges the program its own compiler built.
    tools=$(awk -F '|' '$2 == " `package` " { gsub(/,/, " ", $4); print $4 }' CONTRIBUTING.md)
    [[ $tools ]] || fail "CONTRIBUTING.md's table names no tools for the package label"
    step "the package label's tools, as CONTRIBUTING.md's table names them" root "apt-get install --no-install-recommends $tools"
    step "the package label's tests" newcomer "cd scroller && cmake --preset default && ctest --preset default -L package"
    grep -q 'Test *#[0-9]*: Package.InstallsAndRuns .*Passed' "$log" ||
        fail "the package test did not run with the tools CONTRIBUTING.md's table names for it"
    echo "ok: CONTRIBUTING.md's packages, then its loop as an ordinary user on a fresh Debian $version: $first s, and $again s after a one-line change; the package label's tests with the tools its table names"
    ;;
release)
    packages=$(block CONTRIBUTING.md release-packages)
    command=$(block CONTRIBUTING.md release)
    command=${command%%$'\n'*} # its first line (a pipe to head could stop block's echo midway)
    check=$(block README.md readme-check)
    command=${command%%#*}
    command=${command%"${command##*[! ]}"} # without its comment
    sources root
    step "CONTRIBUTING.md's packages for the release" root "$packages"
    step "CONTRIBUTING.md's release" root "cd scroller && $command"
    step "README.md's check of the downloads" root "cd scroller/dist && $check"
    # shellcheck disable=SC2016 # the copy's shell's own
    step "the release's leftovers" root \
        'left=$(find /tmp /var/tmp -mindepth 1 -printf "%p "); [ -z "$left" ] || { echo "left in the temporary directories: $left"; exit 1; }'
    rm -rf "$here/debian-$version-dist"
    cp -r "$(copied /root/scroller/dist)" "$here/debian-$version-dist"
    echo "ok: CONTRIBUTING.md's release on a fresh Debian $version: $(sed -n '$=' "$here/debian-$version-dist/SHA256SUMS") files, each as SHA256SUMS says, and nothing left in /tmp or /var/tmp ($((SECONDS - started)) s)"
    ;;
wasi)
    # The tools of runs_test.sh are the test's, not the user's.
    [[ -d $here/debian-$version-dist ]] || fail "no release made on Debian $version: tests/clean_machine.sh $version release makes it"
    install=$(grep -o "on Debian $version, \`apt install [^\`]*\`" README.md | cut -d '`' -f 2) ||
        fail "README.md names no runtime to install on Debian $version"
    command=$(block README.md readme-wasi)
    # The release's WebAssembly tarball, which the command's pattern (scroller-*-...) must match.
    pattern=$(grep -o 'scroller-[^ ]*-wasm32-wasi[.]tar[.]gz' <<<"$command" | head -n 1)
    tarball=$(cd "$here/debian-$version-dist" && echo scroller-*-wasm32-wasi.tar.gz)
    # shellcheck disable=SC2053 # a pattern, on purpose
    [[ -n $pattern && -f $here/debian-$version-dist/$tarball && $tarball == $pattern ]] ||
        fail "README.md's WebAssembly command takes ${pattern:-no tarball}, and the release holds $tarball"
    step "the package lists" root "apt update"
    step "README.md's runtime for Debian $version" root "$install"
    step "the WebAssembly runs' tools" root "apt-get install --no-install-recommends libfaketime python3-minimal"
    sources newcomer
    cp "$here/debian-$version-dist/$tarball" "$(copied /home/newcomer)/"
    step "README.md's unpacking of $tarball" newcomer "${command% && *}"
    # shellcheck disable=SC2016 # the copy's shell's own
    step "the WebAssembly program's runs under README.md's command" newcomer "cd ${tarball%.tar.gz} && "'~/scroller/tests/runs_test.sh wasi bin/scroller.wasm "$(dpkg -L libfaketime | grep "faketime/libfaketime[.]so[.]1$")" ~/scroller/README.md readme-wasi'
    echo "ok: README.md's WebAssembly program on a fresh Debian $version, under $install: $(grep -c '^ok: ' "$log") cases of its runs ($((SECONDS - started)) s)"
    ;;
*) fail "no run $run: readme, windows, contributing, release, wasi or root" ;;
esac
