# s390x Linux (z/Architecture, with fused multiply-add), run under qemu-s390x.
set(COSDF_CROSS_TRIPLE s390x-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
