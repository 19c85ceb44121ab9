#!/usr/bin/env bash
# The release must come out the same whoever makes it, wherever and whenever, from git or from its
# own source tarball, on any Linux:
# 1. reprotest makes it twice in copies of the checkout (scripts/release.sh), the second time
#    varying everything it can vary here, as another user and in the Estonian locale, and compares
#    every file in dist/; the first is kept in build/release-dist, for the releases made elsewhere
#    to be compared with (tests/compare_releases.sh);
# 2. from its source tarball, unpacked in another directory some seconds later with no git there,
#    the release of the source tarball alone must list the same source tarball (a release always
#    builds from its own source tarball, unpacked with no git: what differs is how that tarball is
#    made), signed with a throwaway key so that gpgv verifies it; a key that cannot sign, at once or only at the end, stops the
#    release. Every release made here, passing or failing, leaves nothing in the temporary directory.
# Between 1 and 2, the files of the release are checked as users get them, their lists, sums, times
# and owners among them (tests/release_test.sh).
# If reprotest fails, this ends with one line naming its log, and leaves nothing of reprotest's.
# It runs in the build root, whose reprotest's other user and host name it takes.
# Usage: tests/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tests=$PWD/tests
# shellcheck source=tests/support.sh
. "$tests/support.sh"
(($# == 0)) || { echo "Usage: tests/reproducible.sh" >&2; exit 2; }

# Its scratch directory is in build/ instead, where reprotest's copies have room, and its next run
# removes what a killed one left.
rmdir "$scratch"
scratch=$PWD/build/reproducible.tmp
first=$scratch/first/scroller second=$scratch/then/a/second
# Before the scratch directory goes, or a new one is made: all reprotest may have left there when it
# failed, its FUSE mounts, the disorderfs processes behind them and any other process still at work
# there.
on_exit()
{
    [ -z "${GNUPGHOME-}" ] || gpgconf --kill gpg-agent 2>/dev/null || true
    local mount mounts pids
    mapfile -t mounts < <(awk -v under="$scratch/" 'index($2, under) == 1 { print $2 }' /proc/self/mounts | sort -r)
    for mount in "${mounts[@]}"; do
        umount "$mount" 2>/dev/null || umount --lazy "$mount" || true
    done
    mapfile -t pids < <(pgrep -f -- "$scratch/")
    ((${#pids[@]} == 0)) || kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$scratch"
}

# libfaketime names its shared memory after the process it runs in, and a sped-up program a test
# killed leaves it in /dev/shm; the faketime command reprotest runs fails on finding its own name
# taken. Those of processes gone are removed.
for segment in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [[ ! -e $segment || -e /proc/${segment##*_} ]] || rm -f "$segment"
done
# The second build's user, made with the build root; its locale, whose letters sort unlike C's.
other=scroller-releaser locale=et_EE.UTF-8
# reprotest's temporary files, and so its build trees and mounts, go in the scratch directory, which
# the other user must reach.
on_exit
mkdir -p "$scratch"
chmod 0755 "$scratch"
mkdir -m 1777 "$scratch/tmp"

echo "== The release made twice by reprotest, the second time with its variations"
[ "$(LC_ALL=$locale locale charmap 2>/dev/null)" = UTF-8 ] ||
    fail "no $locale locale here (Debian's locales-all has it)"
# The files git tracks, as they stand in the working tree, in a repository of their own that tracks
# them: the other user owns it all, as git wants (a worktree's .git would point to this one's).
git init -q "$first"
git ls-files -z | tar --null --files-from=- -cf - | tar -xf - -C "$first"
git -C "$first" add --all
# Another user takes sudo, for the host name too. reprotest 0.7.23 calls `sudo -h localhost`, which
# Debian 12's sudo refuses (-h names a host only with -l): it is run here with plain sudo.
reprotest=(/usr/bin/python3 -c 'import sys, reprotest, reprotest.build
reprotest.build.SUDO[:] = ["sudo"]
sys.exit(reprotest.main())')
mkdir -p build
rm -rf build/release-dist
log=$PWD/build/reprotest.log
if ! (cd "$first" && TMPDIR=$scratch/tmp "${reprotest[@]}" --vary="user_group.available+=$other:$other,domain_host.use_sudo=1" \
    --vary="locales.locale=$locale" --no-diffoscope --store-dir "$scratch/reprotest" \
    'scripts/release.sh >/dev/null' 'dist/*') >"$log" 2>&1; then
    echo "tests/reproducible.sh: reprotest could not make the release twice the same: $(awk -f scripts/why.awk "$log") (all it said: $(shown "$log"))" >&2
    exit 1
fi
grep -v '^WARNING:' "$log"
release=$scratch/reprotest/control/source-root/dist # made in a copy of the checkout, as it stands
cp -r "$release" build/release-dist

source_tarball=$(find "$release" -name 'scroller-*.tar.gz' ! -name 'scroller-*-*.tar.gz') # no platform in its name

echo "== What ships, as users get it: its versions and metadata, the .debs, the static programs and the RPM packages"
tests/release_test.sh "$release" "$first"

echo "== The source tarball holds exactly the files git tracks"
[ "$(tar -tzf "$source_tarball" | sed 's,^[^/]*/,,' | LC_ALL=C sort)" = "$(cd "$first" && git ls-files | LC_ALL=C sort)" ] ||
    fail "the source tarball does not hold exactly the files git tracks"

echo "== The source tarball's release made again from it, elsewhere, later, with no git, and signed"
# A throwaway signing key, in a key ring of the test's own, with no passphrase; and two it cannot
# use: one locked by a passphrase, with no one to ask for it, and one that expired in 2020.
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'scroller release test <release-test@example.org>' ed25519 sign 1d
gpg --batch --quiet --passphrase 'not given' --quick-gen-key 'locked key <locked@example.org>' ed25519 sign 1d
gpg --batch --quiet --passphrase '' --faked-system-time 20200101T000000 \
    --quick-gen-key 'expired key <expired@example.org>' ed25519 sign 1d
fingerprint() { gpg --with-colons --list-secret-keys "<$1>" | awk -F: '$1 == "fpr" { print $10; exit }'; }
keys=("$(fingerprint release-test@example.org)" "$(fingerprint locked@example.org)" "$(fingerprint expired@example.org)")
# Each release below runs with a temporary directory of its own, which it must leave empty.
releases_tmp=$scratch/releases-tmp
mkdir "$releases_tmp"
left_nothing() { # WHAT
    [ -z "$(ls -A "$releases_tmp")" ] || fail "$1 left in the temporary directory: $(ls -A "$releases_tmp")"
}
sleep 2
mkdir -p "$second"
tar -xzf "$source_tarball" -C "$second" --strip-components=1
(cd "$second" && TMPDIR=$releases_tmp SCROLLER_SIGNING_KEY=${keys[0]} scripts/release.sh source)
left_nothing "the release from the source tarball"
# (Its .buildinfo lists the files it made, fewer than the whole release's.)
diff <(grep -e "  $(basename "$source_tarball")\$" "$release/SHA256SUMS") <(grep -v '[.]buildinfo$' "$second/dist/SHA256SUMS") ||
    fail "the release from the source tarball differs from the one from the checkout"
gpg --export "${keys[0]}" >"$scratch/key.gpg"
gpgv --keyring "$scratch/key.gpg" "$second/dist/SHA256SUMS.asc" "$second/dist/SHA256SUMS" ||
    fail "SHA256SUMS.asc is not a good signature of SHA256SUMS by the release's key"

echo "== A key that cannot sign stops the release with one line, and leaves no dist/"
for unusable in 0123456789ABCDEF0123456789ABCDEF01234567 "${keys[@]:1}"; do
    rm -rf "$scratch/unusable"
    cp -r "$second" "$scratch/unusable"
    rm -rf "$scratch/unusable/dist"
    if (cd "$scratch/unusable" && TMPDIR=$releases_tmp SCROLLER_SIGNING_KEY=$unusable scripts/release.sh >/dev/null 2>"$scratch/said"); then
        fail "the release went on with the key $unusable"
    fi
    cat "$scratch/said"
    [ "$(wc -l <"$scratch/said")" = 1 ] || fail "more than one line for the key $unusable"
    # Said by the key's probe, before anything is made, not by the signing at the end.
    grep -q "^scripts/release.sh: cannot sign with the key $unusable: " "$scratch/said" ||
        fail "the key $unusable was not refused before the release was made"
    [ ! -e "$scratch/unusable/dist" ] || fail "a dist/ was left with the key $unusable"
    left_nothing "the release refused the key $unusable"
done

echo "== A key that signs at first, but whose agent then goes away, stops the release at its signing"
# gpg as it is when its agent is gone for good: every call after the first finds none.
mkdir "$scratch/bin"
printf '#!/bin/sh\nif [ -e "%s" ]; then gpgconf --kill gpg-agent; exec %s --no-autostart "$@"; fi\ntouch "%s"\nexec %s "$@"\n' \
    "$scratch/signed-once" "$(command -v gpg)" "$scratch/signed-once" "$(command -v gpg)" >"$scratch/bin/gpg"
chmod +x "$scratch/bin/gpg"
# In the tree of a release killed outright in the middle of its builds, with all it started: the
# release must have left nothing in the temporary directory, and the next one removes what it left.
rm -rf "$scratch/unusable"
cp -r "$second" "$scratch/unusable"
rm -rf "$scratch/unusable/dist"
(cd "$scratch/unusable" && TMPDIR=$releases_tmp exec setsid scripts/release.sh windows-x64 >/dev/null 2>&1) &
killed=$!
building=$scratch/unusable/build/release.tmp/scroller-$(cd "$second" && cmake -P cmake/release_date.cmake | cut -d ' ' -f 1)/build
for _ in $(seq 600); do
    [ ! -d "$building" ] || break
    sleep 0.1
done
[ -d "$building" ] || fail "the release made no $building (its builds, in build/release.tmp) within 60 s"
kill -KILL -- "-$killed"
wait "$killed" || true
left_nothing "a release killed in the middle of its builds"
# (The source tarball alone is enough to reach the signing at the end.)
if (cd "$scratch/unusable" && TMPDIR=$releases_tmp PATH=$scratch/bin:$PATH SCROLLER_SIGNING_KEY=${keys[0]} scripts/release.sh source \
    >/dev/null 2>"$scratch/said"); then
    fail "the release went on without its signature"
fi
cat "$scratch/said"
[ -e "$scratch/signed-once" ] || fail "the release stopped before its key was probed"
[[ $(wc -l <"$scratch/said") == 1 && $(cat "$scratch/said") == "scripts/release.sh: signing SHA256SUMS failed"* ]] ||
    fail "not one line naming the signing"
[ ! -e "$scratch/unusable/dist" ] || fail "a dist/ was left by a release that could not sign"
left_nothing "the release that could not sign"
[ ! -e "$scratch/unusable/build/release.tmp" ] || fail "the release left build/release.tmp, or kept what a killed one left"

echo "ok: $(sed -n '$=' "$release/SHA256SUMS") files and SHA256SUMS, the same from git, with reprotest's variations and, for the source tarball, from that tarball: $(sed 's/^[0-9a-f]*  //' "$release/SHA256SUMS" | paste -s -d ' ')"
