# MIPS64 release 6 Linux (fused maddf.d), run under qemu-mips64el on an I6400 CPU model.
# Clang needs to be pointed at this GCC installation (clang++-16 and later).
set(COSDF_CROSS_TRIPLE mipsisa64r6el-linux-gnuabi64)
set(COSDF_CROSS_EMULATOR "qemu-mips64el;-cpu;I6400")
set(COSDF_CROSS_CLANG_FLAGS --gcc-install-dir=/usr/lib/gcc-cross/mipsisa64r6el-linux-gnuabi64/12)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
