# Big-endian mips64 Linux, n64 ABI, run under qemu-mips64 on a MIPS64R2 CPU model.
set(COSDF_CROSS_TRIPLE mips64-linux-gnuabi64)
set(COSDF_CROSS_EMULATOR "qemu-mips64;-cpu;MIPS64R2-generic")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
