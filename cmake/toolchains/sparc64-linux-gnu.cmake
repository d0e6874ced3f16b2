# sparc64 Linux, run under qemu-sparc64.
set(COSDF_CROSS_TRIPLE sparc64-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
