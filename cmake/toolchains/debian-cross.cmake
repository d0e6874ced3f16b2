# Shared part of the cross toolchains: Debian's cross compilers for
# COSDF_CROSS_TRIPLE, with the sysroot under /usr/<triple>, and programs run
# under qemu-user.  The per-target files set
#   COSDF_CROSS_TRIPLE     Debian's triple (the prefix of its cross g++)
#   COSDF_CROSS_EMULATOR   the qemu-user command (a list: qemu and its options)
# and, where needed,
#   COSDF_CROSS_DYNAMIC    link against the sysroot's shared C library (for a
#                          static C library whose start-up fails under qemu)
#   COSDF_CROSS_CLANG_FLAGS options Clang needs to find that GCC installation
#   COSDF_CROSS_FREESTANDING link no C library at all, but the matrix's
#                          stand-in for one (tests/matrix/freestanding/), for
#                          a C library that does not start under qemu either way
# then include this one.  The compiler is Debian's <triple>-g++, or Clang for
# the same triple, sysroot and GCC libraries when the cache variable
# COSDF_CROSS_CLANG names a clang++ (-DCOSDF_CROSS_CLANG=clang++).
string(REGEX MATCH "^[^-]+" COSDF_CROSS_ARCH ${COSDF_CROSS_TRIPLE})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${COSDF_CROSS_ARCH})
if(COSDF_CROSS_CLANG)
  string(REGEX REPLACE "clang\\+\\+" "clang" cosdf_cross_clang_c ${COSDF_CROSS_CLANG})
  set(CMAKE_C_COMPILER ${cosdf_cross_clang_c})
  set(CMAKE_CXX_COMPILER ${COSDF_CROSS_CLANG})
  set(CMAKE_C_COMPILER_TARGET ${COSDF_CROSS_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${COSDF_CROSS_TRIPLE})
  string(JOIN " " cosdf_cross_clang_flags ${COSDF_CROSS_CLANG_FLAGS})
  set(CMAKE_C_FLAGS_INIT "${cosdf_cross_clang_flags}")
  set(CMAKE_CXX_FLAGS_INIT "${cosdf_cross_clang_flags}")
else()
  set(CMAKE_C_COMPILER ${COSDF_CROSS_TRIPLE}-gcc)
  set(CMAKE_CXX_COMPILER ${COSDF_CROSS_TRIPLE}-g++)
endif()
# The cache variable reaches CMake's own compiler checks too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COSDF_CROSS_CLANG)
if(NOT COSDF_CROSS_DYNAMIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${COSDF_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${COSDF_CROSS_EMULATOR})
