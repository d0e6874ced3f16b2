# armel Linux (ARMv5T, binary64 arithmetic in libgcc's soft-float routines), run under qemu-arm.
set(COSDF_CROSS_TRIPLE arm-linux-gnueabi)
set(COSDF_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
