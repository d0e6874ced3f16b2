# armhf Linux (ARMv7, VFPv3-D16 by default; -mfpu=neon-vfpv4 adds fused multiply-add), run under qemu-arm.
set(COSDF_CROSS_TRIPLE arm-linux-gnueabihf)
set(COSDF_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
