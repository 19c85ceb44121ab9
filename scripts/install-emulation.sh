#!/usr/bin/env bash
# Makes this machine run the programs the tests build for other systems, as root or through sudo,
# doing only what is missing for each: a second run changes nothing.
# - Linux programs of every processor the presets build for (cmake/linux_cpus.cmake lists them):
#   Debian's cross compiler for it; where this machine does not run such a program, QEMU's user mode
#   registered with the kernel for it; where the release makes a .deb for it, the package of its C
#   library in apt's cache, off which the .deb's dependencies are read; and the libraries its
#   programs and their tests load. Those are Debian's multiarch ones where its C library is
#   installed (for i386, Wine's), with its C++ library and libfaketime beside it. Elsewhere, the C
#   and C++ libraries that come with the cross compiler, in its own tree (QEMU_LD_PREFIX points
#   there, cmake/linux.cmake), and Debian 12's libfaketime for it, unpacked into
#   /usr/local/lib/<multiarch>/faketime: the packages of some processors cannot stand beside this
#   machine's C library, which Debian 12's long-term support updates only for some. (Debian 12 has
#   no packages for riscv64 at all.)
# - 32-bit Windows programs, under Wine (wine32), once 32-bit x86 Linux programs run: on a kernel
#   that does not run them itself they go through QEMU too, registered first, because some i386
#   package scripts run i386 programs.
# The QEMU is the one from bookworm-backports: Debian 12's own 7.2 cannot put Wine's memory at the
# fixed addresses Wine asks for. It is linked statically, so an LD_PRELOAD meant for the emulated
# program is not taken for QEMU itself. Each processor is registered as QEMU's own binfmt.d file
# for it says (/usr/share/qemu/binfmt.d).
# With --check, it changes nothing, and fails with one line if the machine could not be made to run
# them: this machine's kernel runs no program of some of those processors, so it needs binfmt_misc.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1-} == --check ]]; then
    grep -qw binfmt_misc /proc/filesystems 2>/dev/null ||
        { echo "This machine's kernel has no binfmt_misc, through which it would run other processors' programs under QEMU." >&2; exit 1; }
    exit 0
fi

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
native=$(dpkg --print-architecture)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

install_qemu()
{
    # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
    if ! apt-get indextargets --format '$(RELEASE)' | grep -qx bookworm-backports; then
        debian=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' | sed -n 's/^bookworm //p' | head -n 1)
        [[ -n $debian ]] || { echo "No Debian 12 (bookworm) package source is configured." >&2; exit 1; }
        printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\n' "$debian" |
            "${as_root[@]}" tee /etc/apt/sources.list.d/bookworm-backports.sources
        "${as_root[@]}" apt-get update -qq
    fi
    local version
    version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
    if dpkg --compare-versions "${version:-0}" lt 1:8; then
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
            -t bookworm-backports qemu-user
    fi
}

# Whether this machine runs a program of the processor given (a Debian architecture), one built
# statically by its cross compiler, which exits with status 42.
runs()
{
    "$gnu_type-gcc" -static -x c -o "$scratch/$1" - <<<'int main(void) { return 42; }'
    local status=0
    "$scratch/$1" 2>/dev/null || status=$?
    ((status == 42))
}

# Makes the machine run programs of one processor: itself, or else through QEMU, registered with
# the kernel as QEMU's binfmt.d file says. (F: the kernel opens QEMU now, so it is found inside other
# root directories too; P: the program keeps its own argv[0].)
run_or_emulate() # Debian architecture
{
    if runs "$1"; then
        echo "This machine runs $1 programs."
        return
    fi
    grep -qw binfmt_misc /proc/filesystems 2>/dev/null ||
        { echo "This machine runs no $1 programs, and has no binfmt_misc through which its kernel would run them under QEMU." >&2; exit 1; }
    echo "Setting up QEMU's user-mode emulation for $1 programs."
    install_qemu
    local binfmt=/proc/sys/fs/binfmt_misc qemu
    qemu=$(basename "$(readlink -f "/usr/bin/qemu-$1")") # QEMU's name for it: qemu-aarch64 for arm64
    mountpoint -q "$binfmt" || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
    # An entry made before QEMU was upgraded still holds the old QEMU open.
    [[ ! -e $binfmt/$qemu ]] || echo -1 | "${as_root[@]}" tee "$binfmt/$qemu" >/dev/null
    "${as_root[@]}" tee "$binfmt/register" <"/usr/share/qemu/binfmt.d/$qemu.conf" >/dev/null
    runs "$1" || { echo "$1 programs still do not run through QEMU." >&2; exit 1; }
}

# Debian 12's libfaketime for the processor given, unpacked where the builds for it find it.
unpack_libfaketime() # Debian architecture
{
    local library=/usr/local/lib/$multiarch/faketime/libfaketime.so.1
    [[ ! -e $library ]] || return 0
    grep -h '^Architectures:' /var/lib/apt/lists/*_dists_bookworm_InRelease | grep -qw "$1" ||
        { echo "Debian 12 has no packages for $1, and so no libfaketime: its sped-up tests are left out."; return; }
    dpkg --print-foreign-architectures | grep -qx "$1" || { "${as_root[@]}" dpkg --add-architecture "$1"; "${as_root[@]}" apt-get update -qq; }
    (cd "$scratch" && apt-get download -qq "libfaketime:$1" 2>/dev/null) ||
        { echo "Cannot download Debian's libfaketime for $1." >&2; exit 1; }
    dpkg-deb -x "$scratch"/libfaketime_*_"$1".deb "$scratch/libfaketime-$1"
    "${as_root[@]}" install -D -m 644 "$scratch/libfaketime-$1/usr/lib/$multiarch/faketime/libfaketime.so.1" "$library"
    echo "Unpacked Debian's libfaketime for $1 into $library."
}

scripts/install-missing-packages.sh cmake dpkg-dev libfaketime # which list the processors, and this one's libfaketime
while read -r _ arch _ _ packages reads; do
    gnu_type=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
    read -r -a packages <<<"${packages//,/ }"
    scripts/install-missing-packages.sh "${packages[@]}" # its cross compiler
    if [[ $reads != - ]]; then # what its .deb's dependencies are read off
        read -r -a reads <<<"${reads//,/ }"
        scripts/install-missing-packages.sh --download "${reads[@]}"
    fi
    if [[ $arch != "$native" ]]; then
        run_or_emulate "$arch"
        if [[ -e /lib/$multiarch/libc.so.6 ]]; then
            scripts/install-missing-packages.sh "libstdc++6:$arch" "libfaketime:$arch" # beside its C library
        else
            unpack_libfaketime "$arch"
        fi
    fi
    [[ $arch != i386 ]] || scripts/install-missing-packages.sh wine32:i386
done < <(cmake -P cmake/linux_cpus.cmake)
