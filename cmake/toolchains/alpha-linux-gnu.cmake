# alpha Linux, run under qemu-alpha.  The static C library crashes at start-up under qemu, so
# programs link against the sysroot's shared one.  Directed rounding needs -mfp-rounding-mode=d.
set(COSDF_CROSS_TRIPLE alpha-linux-gnu)
set(COSDF_CROSS_EMULATOR "qemu-alpha;-L;/usr/alpha-linux-gnu")
set(COSDF_CROSS_DYNAMIC ON)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
