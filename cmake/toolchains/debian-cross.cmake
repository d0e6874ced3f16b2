# Shared part of the cross toolchains: Debian's <arch>-linux-gnu-g++ with its
# sysroot under /usr/<arch>-linux-gnu, programs linked statically and run
# under qemu-user.  The per-architecture files set COSDF_CROSS_ARCH and
# COSDF_CROSS_QEMU, then include this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${COSDF_CROSS_ARCH})
set(CMAKE_C_COMPILER ${COSDF_CROSS_ARCH}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${COSDF_CROSS_ARCH}-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_FIND_ROOT_PATH /usr/${COSDF_CROSS_ARCH}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${COSDF_CROSS_QEMU})
