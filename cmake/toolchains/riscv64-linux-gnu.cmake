# riscv64 Linux (RV64GC, with fused multiply-add), run under qemu-riscv64.
set(COSDF_CROSS_TRIPLE riscv64-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
