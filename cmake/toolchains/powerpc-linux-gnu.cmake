# 32-bit powerpc Linux (hard float, with fused multiply-add), run under qemu-ppc.
set(COSDF_CROSS_TRIPLE powerpc-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
