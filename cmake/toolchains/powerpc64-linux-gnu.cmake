# Big-endian powerpc64 Linux (ELFv1, with fused multiply-add), run under qemu-ppc64.
set(COSDF_CROSS_TRIPLE powerpc64-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
