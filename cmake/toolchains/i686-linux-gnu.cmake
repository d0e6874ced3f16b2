# Cross build for i686 Linux with Debian's g++-i686-linux-gnu, run under qemu-i386.
set(COSDF_CROSS_ARCH i686)
set(COSDF_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
