# hppa Linux (PA-RISC 1.1 by default; -march=2.0 adds the fused fmpyfadd), run under qemu-hppa.
set(COSDF_CROSS_TRIPLE hppa-linux-gnu)
set(COSDF_CROSS_EMULATOR qemu-hppa)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
