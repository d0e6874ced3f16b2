# Cross build for riscv64 Linux with Debian's g++-riscv64-linux-gnu, run under qemu-riscv64.
set(COSDF_CROSS_ARCH riscv64)
set(COSDF_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
