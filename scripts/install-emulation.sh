#!/usr/bin/env bash
# Makes this machine run the programs the tests build for other systems, as root or through sudo,
# doing only what is missing: a second run changes nothing.
# - 32-bit Windows programs, under Wine (wine32). On a kernel that runs 32-bit x86 code, wine32 is
#   all it takes; on one that does not, 32-bit code goes through QEMU's user-mode emulator,
#   registered with the kernel for 32-bit x86 programs before wine32 is installed, because some
#   i386 package scripts run i386 programs.
# - 64-bit ARM Linux programs, through the same emulator registered for them, with the arm64 C
#   library and libfaketime beside this machine's own (Debian's multiarch).
# The QEMU is the one from bookworm-backports: Debian 12's own 7.2 cannot put Wine's memory at the
# fixed addresses Wine asks for. It is linked statically, so an LD_PRELOAD meant for the emulated
# program is not taken for QEMU itself.
# With --check, it changes nothing, and fails with one line if the machine could not be made to run
# them: a kind it does not run already needs the kernel's binfmt_misc. With --runs i386 or aarch64,
# it changes nothing and only answers whether this machine runs programs of that kind (the builds
# for 64-bit ARM ask it before they test).
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[[ ${1-} != --check ]] || check=true

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

# Whether this machine runs the program given as printf %b escapes, one that exits with status 42.
runs()
{
    local program status=0
    program=$(mktemp)
    printf '%b' "$1" >"$program"
    chmod +x "$program"
    "$program" 2>/dev/null || status=$?
    rm -f "$program"
    ((status == 42))
}

# 32-bit x86: one ELF header, one program header and `mov eax, 1; mov ebx, 42; int 0x80`.
i386_program='\x7fELF\x01\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x03\0\x01\0\0\0\x54\x80\x04\x08\x34\0\0\0'
i386_program+='\0\0\0\0\0\0\0\0\x34\0\x20\0\x01\0\0\0\0\0\0\0'
i386_program+='\x01\0\0\0\0\0\0\0\0\x80\x04\x08\0\x80\x04\x08\x60\0\0\0\x60\0\0\0\x05\0\0\0\0\x10\0\0'
i386_program+='\xb8\x01\0\0\0\xbb\x2a\0\0\0\xcd\x80'
# 64-bit ARM: the same, with `mov x0, #42; mov x8, #93; svc #0`.
arm64_program='\x7fELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\xb7\0\x01\0\0\0\x78\0\x40\0\0\0\0\0'
arm64_program+='\x40\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x40\0\x38\0\x01\0\0\0\0\0\0\0'
arm64_program+='\x01\0\0\0\x05\0\0\0\0\0\0\0\0\0\0\0\0\0\x40\0\0\0\0\0\0\0\x40\0\0\0\0\0'
arm64_program+='\x84\0\0\0\0\0\0\0\x84\0\0\0\0\0\0\0\0\x10\0\0\0\0\0\0'
arm64_program+='\x40\x05\x80\xd2\xa8\x0b\x80\xd2\x01\0\0\xd4'

if [[ ${1-} == --runs ]]; then
    case ${2-} in
    i386) runs "$i386_program" ;;
    aarch64) runs "$arm64_program" ;;
    *) echo "scripts/install-emulation.sh: --runs i386 or aarch64, not ${2-nothing}" >&2; exit 2 ;;
    esac
    exit
fi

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

# Makes the machine run programs of one kind: itself, or else through QEMU, registered with the
# kernel for their ELF header. F: the kernel opens QEMU now, so it is found inside other root
# directories too; P: the program keeps its own argv[0].
run_or_emulate() # kind, test program, QEMU's name for the machine, ELF magic, mask
{
    if runs "$2"; then
        $check || echo "This machine runs $1 programs."
        return
    fi
    if ! grep -qw binfmt_misc /proc/filesystems 2>/dev/null; then
        echo "This machine runs no $1 programs, and has no binfmt_misc through which its kernel would run them under QEMU." >&2
        exit 1
    fi
    ! $check || return 0
    echo "Setting up QEMU's user-mode emulation for $1 programs."
    install_qemu
    local binfmt=/proc/sys/fs/binfmt_misc
    mountpoint -q "$binfmt" || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
    # An entry made before QEMU was upgraded still holds the old QEMU open.
    [[ ! -e $binfmt/qemu-$3 ]] || echo -1 | "${as_root[@]}" tee "$binfmt/qemu-$3" >/dev/null
    echo ":qemu-$3:M::$4:$5:/usr/libexec/qemu-binfmt/$3-binfmt-P:FP" | "${as_root[@]}" tee "$binfmt/register" >/dev/null
    runs "$2" || { echo "$1 programs still do not run through QEMU." >&2; exit 1; }
}

run_or_emulate "32-bit x86" "$i386_program" i386 \
    '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
    '\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\xfe\xff\xff\xff'
$check || scripts/install-missing-packages.sh wine32:i386

run_or_emulate "64-bit ARM" "$arm64_program" aarch64 \
    '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00' \
    '\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
$check || scripts/install-missing-packages.sh libc6:arm64 libstdc++6:arm64 libfaketime:arm64
