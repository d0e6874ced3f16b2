# Little-endian 32-bit mips Linux, o32 ABI, run under qemu-mipsel.
set(COSDF_CROSS_TRIPLE mipsel-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
