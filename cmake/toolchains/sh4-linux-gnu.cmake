# sh4 Linux (SH-4: binary64 arithmetic in the FPU, rounding to nearest and toward zero only), run
# under qemu-sh4.  Debian's sh4 C library does not start under qemu-sh4 (linked statically it
# hangs, dynamically it crashes), so programs are linked with the stand-in of tests/matrix/freestanding/.
set(COSDF_CROSS_TRIPLE sh4-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-sh4)
set(COSDF_CROSS_FREESTANDING ON)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
