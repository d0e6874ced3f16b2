# Little-endian mips64 Linux, n64 ABI; qemu's default CPU model ignores the rounding mode in
# some instructions, so the checker runs on a MIPS64R2 model.
set(COSDF_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(COSDF_CROSS_EMULATOR "qemu-mips64el;-cpu;MIPS64R2-generic")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
