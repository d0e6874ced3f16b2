# Windows x86-64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64), or Clang
# for x86_64-w64-mingw32 with the same headers and libraries when the cache
# variable COSDF_CROSS_CLANG names a clang++.  Programs are linked
# statically and run under wine64 (cmake/wine-run.sh: headless, in a
# temporary prefix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(cosdf_mingw x86_64-w64-mingw32)
# The win32-threads build of its GCC libraries: no winpthread to link.
set(cosdf_mingw_gcc /usr/lib/gcc/${cosdf_mingw}/12-win32)
if(COSDF_CROSS_CLANG)
  string(REGEX REPLACE "clang\\+\\+" "clang" cosdf_cross_clang_c ${COSDF_CROSS_CLANG})
  set(CMAKE_C_COMPILER ${cosdf_cross_clang_c})
  set(CMAKE_CXX_COMPILER ${COSDF_CROSS_CLANG})
  set(CMAKE_C_COMPILER_TARGET ${cosdf_mingw})
  set(CMAKE_CXX_COMPILER_TARGET ${cosdf_mingw})
  # Clang 14 finds MinGW's C headers but not the GCC installation's C++ ones.
  set(CMAKE_CXX_FLAGS_INIT "-isystem ${cosdf_mingw_gcc}/include/c++ -isystem ${cosdf_mingw_gcc}/include/c++/${cosdf_mingw}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -L${cosdf_mingw_gcc}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -L${cosdf_mingw_gcc}")
else()
  set(CMAKE_C_COMPILER ${cosdf_mingw}-gcc-win32)
  set(CMAKE_CXX_COMPILER ${cosdf_mingw}-g++-win32)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
  set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COSDF_CROSS_CLANG)
set(CMAKE_FIND_ROOT_PATH /usr/${cosdf_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh)
