# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu, run under qemu-aarch64.
set(COSDF_CROSS_ARCH aarch64)
set(COSDF_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
