# Big-endian 32-bit mips Linux, o32 ABI, run under qemu-mips.
set(COSDF_CROSS_TRIPLE mips-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-mips)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
