# Cross build for powerpc64le Linux with Debian's g++-powerpc64le-linux-gnu, run under qemu-ppc64le.
set(COSDF_CROSS_ARCH powerpc64le)
set(COSDF_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
