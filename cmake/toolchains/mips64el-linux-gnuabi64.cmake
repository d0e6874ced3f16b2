# Little-endian mips64 Linux, n64 ABI, run under qemu-mips64el.  Under qemu's default CPU model for
# these programs the arithmetic ignores the directed rounding modes, so a MIPS64R2 model runs them.
set(COSDF_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(COSDF_CROSS_EMULATOR "qemu-mips64el;-cpu;MIPS64R2-generic")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
