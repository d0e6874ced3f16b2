# aarch64 Linux, run under qemu-aarch64.
set(COSDF_CROSS_TRIPLE aarch64-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
