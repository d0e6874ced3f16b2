# i686 Linux (x87 unless -msse2 -mfpmath=sse), run under qemu-i386.
set(COSDF_CROSS_TRIPLE i686-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
