#!/usr/bin/env bash
# Makes this machine run 32-bit Windows programs under Wine (wine32), as root or through sudo, doing
# only what is missing: a second run changes nothing.
#
# On a kernel that runs 32-bit x86 code, wine32 is all it takes. On one that does not, 32-bit code
# goes through QEMU's user-mode emulator, registered with the kernel for 32-bit x86 programs. The
# QEMU is the one from bookworm-backports: Debian 12's own 7.2 cannot put Wine's memory at the fixed
# addresses Wine asks for. It is registered before wine32 is installed, because some i386 package
# scripts run i386 programs.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

qemu_i386=/usr/libexec/qemu-binfmt/i386-binfmt-P

# Whether this machine runs a 32-bit x86 Linux program: 96 bytes, one ELF header, one program
# header and the code `mov eax, 1; mov ebx, 42; int 0x80`, which exits with status 42.
runs_i386()
{
    local elf_header='\x7fELF\x01\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x03\0\x01\0\0\0\x54\x80\x04\x08\x34\0\0\0'
    elf_header+='\0\0\0\0\0\0\0\0\x34\0\x20\0\x01\0\0\0\0\0\0\0'
    local program_header='\x01\0\0\0\0\0\0\0\0\x80\x04\x08\0\x80\x04\x08\x60\0\0\0\x60\0\0\0\x05\0\0\0\0\x10\0\0'
    local code='\xb8\x01\0\0\0\xbb\x2a\0\0\0\xcd\x80'
    local program status=0
    program=$(mktemp)
    printf '%b' "$elf_header$program_header$code" >"$program"
    chmod +x "$program"
    "$program" 2>/dev/null || status=$?
    rm -f "$program"
    ((status == 42))
}

# Hands 32-bit x86 ELF programs (executables and shared objects) to QEMU. F: the kernel opens QEMU
# now, so it is found inside other root directories too; P: the program keeps its own argv[0].
register_qemu_i386()
{
    local binfmt=/proc/sys/fs/binfmt_misc
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\xfe\xff\xff\xff'
    mountpoint -q "$binfmt" || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
    # An entry made before QEMU was upgraded still holds the old QEMU open.
    [[ ! -e $binfmt/qemu-i386 ]] || echo -1 | "${as_root[@]}" tee "$binfmt/qemu-i386" >/dev/null
    echo ":qemu-i386:M::$magic:$mask:$qemu_i386:FP" | "${as_root[@]}" tee "$binfmt/register" >/dev/null
}

if runs_i386; then
    echo "This machine runs 32-bit x86 programs."
else
    echo "This kernel runs no 32-bit x86 program: setting up QEMU's user-mode emulation for them."
    if ! apt-get indextargets --format '$(RELEASE)' | grep -qx bookworm-backports; then
        debian=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' | sed -n 's/^bookworm //p' | head -n 1)
        [[ -n $debian ]] || { echo "No Debian 12 (bookworm) package source is configured." >&2; exit 1; }
        printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\n' "$debian" |
            "${as_root[@]}" tee /etc/apt/sources.list.d/bookworm-backports.sources
        "${as_root[@]}" apt-get update -qq
    fi
    qemu_version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
    if [[ ! -x $qemu_i386 ]] || dpkg --compare-versions "${qemu_version:-0}" lt 1:8; then
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
            -t bookworm-backports qemu-user
    fi
    register_qemu_i386
    runs_i386 || { echo "32-bit x86 programs still do not run through $qemu_i386." >&2; exit 1; }
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
scripts/install-missing-packages.sh wine32:i386
