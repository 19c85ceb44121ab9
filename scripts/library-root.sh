#!/bin/sh
# Prints where the programs of the Linux processor PROCESSOR (Debian's name, such as riscv64) find
# their libraries here, as QEMU_LD_PREFIX gives it to QEMU's user mode; nothing where that
# processor's C library is installed beside this machine's (Debian's multiarch), where they find
# them as this machine's do. Else it is /opt/<GNU type>, where the build root unpacks a later
# Debian's libraries for a processor its own Debian has none for (scripts/build-root.sh), or the
# cross compiler's own tree, /usr/<GNU type>. The builds (cmake/platform_linux.cmake) and the tests
# of the release (tests/support.sh) both read it here.
# Usage: scripts/library-root.sh PROCESSOR
set -eu
multiarch=$(dpkg-architecture -a "$1" -qDEB_HOST_MULTIARCH 2>/dev/null)
gnu_type=$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null)
[ ! -e "/lib/$multiarch/libc.so.6" ] || exit 0
if [ -e "/opt/$gnu_type/usr/lib/$multiarch/libc.so.6" ]; then
    echo "/opt/$gnu_type"
else
    echo "/usr/$gnu_type"
fi
