# m68k Linux (68020 with 68881 by default), run under qemu-m68k.
set(COSDF_CROSS_TRIPLE m68k-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-m68k)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
