# Little-endian powerpc64 Linux (POWER8, with fused multiply-add), run under qemu-ppc64le.
set(COSDF_CROSS_TRIPLE powerpc64le-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
