# Cross-built cells: Debian's cross compilers (GCC) and Clang for the same
# targets, the programs run under qemu-user.  They check the discriminating
# arguments and the edge cases (with the range extremes) in every direction
# the target's arithmetic honours, and expect the directions named (all four
# unless "bits:" lists them) and the status flags checked (all five unless
# "/flags:" lists them); no digest, since those arguments are what tells
# a wrong evaluation and qemu is slow.  Control cells delete the evaluation
# barriers on targets with fused multiply-add and must then go wrong; under
# Clang they add -ffp-contract=fast, which Clang's pragma does not withstand.
set(TOOLCHAINS ${PROJECT_SOURCE_DIR}/cmake/toolchains)
set(CROSS_CLANG clang++)

# The barrier compiles under every Clang Debian 12 has, for every target.
foreach(version 13 14 15 16)
  add_test(NAME matrix.clang-${version}.compiles
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/clang_versions.sh ${PROJECT_SOURCE_DIR} clang++-${version})
  set_tests_properties(matrix.clang-${version}.compiles PROPERTIES LABELS matrix)
endforeach()

function(cosdf_cross name expect target compiler)
  cosdf_cell(${name} ${expect} ${TOOLCHAINS}/${target}.cmake ${compiler} - ${ARGN})
endfunction()

# GCC in both dialects, at -O3 and -O2 (GCC fuses by default where the
# target has FMA); Clang with contraction asked for outright.
function(cosdf_cross_pair name expect target clang)
  cosdf_cross(${name}.gcc.gnu.O3 ${expect} ${target} - -std=gnu++20 -O3 ${ARGN})
  cosdf_cross(${name}.gcc.iso.O2 ${expect} ${target} - -std=c++20 -O2 ${ARGN})
  if(clang)
    cosdf_cross(${name}.clang.O3 ${expect} ${target} ${clang} -std=gnu++20 -O3 -ffp-contract=fast ${ARGN})
  endif()
endfunction()

function(cosdf_cross_control name expect target clang)
  cosdf_cross(${name}.gcc.control-barriers ${expect} ${target} - CONTROL barriers -std=gnu++20 -O3 ${ARGN})
  if(clang)
    cosdf_cross(${name}.clang.control-barriers ${expect} ${target} ${clang} CONTROL barriers -std=gnu++20 -O3
                -ffp-contract=fast ${ARGN})
  endif()
endfunction()

# Targets with fused multiply-add.
cosdf_cross_pair(aarch64 bits aarch64-linux-gnu ${CROSS_CLANG})
cosdf_cross_control(aarch64 wrong aarch64-linux-gnu ${CROSS_CLANG})
# A caller linked with -Ofast: crtfastmath.o sets FPCR.FZ, flushing results
# (tiny before rounding) and operands at once, and the checker must explain
# every difference by the thresholds proved for that rule (exit 3).
cosdf_cross(aarch64.gcc.Ofast-caller not-ieee aarch64-linux-gnu - CALLER -Ofast -std=gnu++20 -O2)
cosdf_cross_pair(riscv64 bits riscv64-linux-gnu ${CROSS_CLANG})
cosdf_cross_control(riscv64 wrong riscv64-linux-gnu "")
# Vector units of two binary64 lanes: VSX on POWER (the little-endian
# baseline, POWER8, has it; big-endian from -mcpu=power7) and the vector
# facility of z13 on s390x, which the dispatcher takes where HWCAP says so
# (Clang builds it for any processor, GCC 12 only for a file built for z13 or
# later).  The cells name the paths they must check, and the controls must
# give wrong bits on the vector path too.
cosdf_cross_pair(powerpc64le bits/paths:scalar+vsx powerpc64le-linux-gnu ${CROSS_CLANG})
cosdf_cross_control(powerpc64le wrong/paths:scalar+vsx powerpc64le-linux-gnu ${CROSS_CLANG})
cosdf_cross_pair(powerpc64 bits/paths:scalar powerpc64-linux-gnu ${CROSS_CLANG})
cosdf_cross_control(powerpc64 wrong powerpc64-linux-gnu ${CROSS_CLANG})
# Each vector cell checks some 4e8 results, about a minute under qemu, so
# the big-endian and the z13 builds, which run the same templates, get one
# dialect each.
cosdf_cross(powerpc64.power7.gcc.gnu.O3 bits/paths:scalar+vsx powerpc64-linux-gnu - -std=gnu++20 -O3 -mcpu=power7)
cosdf_cross(powerpc64.power7.clang.O3 bits/paths:scalar+vsx powerpc64-linux-gnu ${CROSS_CLANG} -std=gnu++20 -O3
            -ffp-contract=fast -mcpu=power7)
cosdf_cross_control(powerpc64.power7 wrong/paths:scalar+vsx powerpc64-linux-gnu "" -mcpu=power7)
cosdf_cross(s390x.gcc.gnu.O3 bits/paths:scalar s390x-linux-gnu - -std=gnu++20 -O3)
cosdf_cross(s390x.gcc.iso.O2 bits/paths:scalar s390x-linux-gnu - -std=c++20 -O2)
cosdf_cross(s390x.clang.O3 bits/paths:scalar+vx s390x-linux-gnu ${CROSS_CLANG} -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cross(s390x.z13.gcc.gnu.O3 bits/paths:scalar+vx s390x-linux-gnu - -std=gnu++20 -O3 -march=z13)
cosdf_cross(s390x.gcc.control-barriers wrong s390x-linux-gnu - CONTROL barriers -std=gnu++20 -O3)
cosdf_cross(s390x.clang.control-barriers wrong/paths:scalar+vx s390x-linux-gnu ${CROSS_CLANG} CONTROL barriers
            -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cross(s390x.z13.gcc.control-barriers wrong/paths:scalar+vx s390x-linux-gnu - CONTROL barriers -std=gnu++20
            -O3 -march=z13)
# A processor without the vector facility (z196's, Debian's baseline): the
# dispatcher must find HWCAP's vector bit clear and take the scalar loop, and
# vector instructions would trap there.
cosdf_cross(s390x.clang.no-vx bits/paths:scalar/lacks:vx s390x-linux-gnu ${CROSS_CLANG} CPU qemu,vx=off
            -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cross_pair(armhf.vfpv4 bits arm-linux-gnueabihf ${CROSS_CLANG} -mfpu=neon-vfpv4)
cosdf_cross_control(armhf.vfpv4 wrong arm-linux-gnueabihf ${CROSS_CLANG} -mfpu=neon-vfpv4)
# Clang 14 and 15 do not find Debian's MIPS R6 GCC installation; LLVM does
# not fuse on MIPS at all, so there is no Clang control.
cosdf_cross_pair(mipsr6 bits mipsisa64r6el-linux-gnuabi64 clang++-16)
cosdf_cross_control(mipsr6 wrong mipsisa64r6el-linux-gnuabi64 "")
cosdf_cross_pair(hppa2.0 bits hppa-linux-gnu "" -march=2.0)
cosdf_cross_control(hppa2.0 wrong hppa-linux-gnu "" -march=2.0)
# 32-bit powerpc has fmadd too.  qemu-ppc cannot run Clang's programs:
# glibc's fegetround, which GCC expands inline itself (as mffs), uses mffsl,
# which qemu's 32-bit CPU models do not decode.  So Clang builds the kernel
# file alone and GCC the checker.
cosdf_cross(powerpc.gcc.gnu.O3 bits powerpc-linux-gnu - -std=gnu++20 -O3)
cosdf_cross(powerpc.gcc.iso.O2 bits powerpc-linux-gnu - -std=c++20 -O2)
cosdf_cross(powerpc.clang.O3 bits powerpc-linux-gnu kernel:${CROSS_CLANG} -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cross(powerpc.clang.control-barriers wrong powerpc-linux-gnu kernel:${CROSS_CLANG} CONTROL barriers
            -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cross_control(powerpc wrong powerpc-linux-gnu "")

# Targets without it, or without it by default.
cosdf_cross_pair(armhf bits arm-linux-gnueabihf ${CROSS_CLANG})
cosdf_cross_pair(mips64el bits mips64el-linux-gnuabi64 ${CROSS_CLANG})
cosdf_cross_pair(mips64 bits mips64-linux-gnuabi64 ${CROSS_CLANG})
cosdf_cross_pair(mipsel bits mipsel-linux-gnu ${CROSS_CLANG})
cosdf_cross_pair(mips bits mips-linux-gnu ${CROSS_CLANG})
cosdf_cross_pair(sparc64 bits sparc64-linux-gnu ${CROSS_CLANG})
cosdf_cross_pair(hppa bits hppa-linux-gnu "")
foreach(opt O2 O3)
  cosdf_cross(i686.gcc.sse.${opt} bits i686-linux-gnu - -std=gnu++20 -${opt} -msse2 -mfpmath=sse)
endforeach()
cosdf_cross(i686.clang.sse.O3 bits i686-linux-gnu ${CROSS_CLANG} -std=gnu++20 -O3 -msse2 -ffp-contract=fast)

# Directed rounding the arithmetic does not honour: armel's binary64
# arithmetic is libgcc's soft-float, which always rounds to nearest, and
# alpha fixes the direction in each instruction unless -mfp-rounding-mode=d
# (which the project's CMake target adds there).
# Soft-float arithmetic raises no status flags either, and alpha code raises
# inexact only when built with -mieee-with-inexact.
set(NO_INEXACT flags:invalid+divide-by-zero+overflow+underflow)
cosdf_cross_pair(armel bits:nearest/flags:none arm-linux-gnueabi ${CROSS_CLANG})
# The checker's probe is compiled with the caller's flags, so those alpha
# cells pass the option to both.
cosdf_cross(alpha.gcc.gnu.O3 bits/${NO_INEXACT} alpha-linux-gnu - CALLER "-O2 -mfp-rounding-mode=d" -std=gnu++20 -O3
            -mfp-rounding-mode=d)
cosdf_cross(alpha.gcc.iso.O2 bits/${NO_INEXACT} alpha-linux-gnu - CALLER "-O2 -mfp-rounding-mode=d" -std=c++20 -O2
            -mfp-rounding-mode=d)
cosdf_cross(alpha.gcc.static-rounding bits:nearest/${NO_INEXACT} alpha-linux-gnu - -std=gnu++20 -O2)
# The project's CMake target adds -mfp-rounding-mode=d there itself.
add_test(NAME matrix.alpha.cmake_target
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/cmake_target.sh ${PROJECT_SOURCE_DIR} ${MATRIX_DIR}/alpha.cmake_target
                 ${TOOLCHAINS}/alpha-linux-gnu.cmake
                 "qemu-alpha -L /usr/alpha-linux-gnu" nearest+upward+downward+towardzero)
set_tests_properties(matrix.alpha.cmake_target PROPERTIES LABELS matrix)

# sh4 (SH-4) rounds to nearest and toward zero only and has no fused
# multiply-add; under -ffast-math GCC regroups the steps there, so the
# control deletes the barriers from that build.  Debian's sh4 C library does
# not start under qemu-sh4, so the checker runs on the stand-in of
# tests/matrix/freestanding/ (see the toolchain file).  The checker is built
# at -O0: from -O1 up GCC 12's SH back end drops the test of a value just
# loaded from memory against zero (its T-bit combining pass deletes the
# tst), which breaks the checker's own loops and conditions; the kernel,
# which tests only register arguments, is built with each cell's flags.
# LLVM has no SH target, so there is no Clang cell.
set(SH4 bits:nearest+towardzero)
cosdf_cross_pair(sh4 ${SH4} sh4-linux-gnu "" CALLER -O0)
cosdf_cross(sh4.gcc.fast-math ${SH4} sh4-linux-gnu - CALLER -O0 -std=gnu++20 -O3 -ffast-math)
cosdf_cross(sh4.gcc.control-barriers wrong sh4-linux-gnu - CALLER -O0 CONTROL barriers -std=gnu++20 -O3 -ffast-math)

# Refused: x87 excess precision, and the 68881 family's exponent range
# whatever the processor.
cosdf_cross(i686.gcc.x87 "refused:x87 arithmetic .* build it with -msse2 -mfpmath=sse" i686-linux-gnu -
            -std=gnu++20 -O2)
cosdf_cross(i686.clang.x87 "refused:x87 arithmetic .* build it with -msse2 -mfpmath=sse" i686-linux-gnu
            ${CROSS_CLANG} -std=gnu++20 -O2)
foreach(cpu 68020 68040 68060)
  cosdf_cross(m68k.gcc.${cpu} "refused:m68k: the 68881-family FPU" m68k-linux-gnu - -std=gnu++20 -O2 -mcpu=${cpu})
endforeach()
cosdf_cross(m68k.clang "refused:m68k: the 68881-family FPU" m68k-linux-gnu ${CROSS_CLANG} -std=gnu++20 -O2)

# Windows x86-64: MinGW-w64 GCC and Clang, the programs run under wine64.
set(MINGW ${TOOLCHAINS}/x86_64-w64-mingw32.cmake)
cosdf_cell(mingw.gcc.gnu.O3 bits ${MINGW} - ${SAMPLED_STRIDE} -std=gnu++20 -O3 -march=x86-64-v3)
cosdf_cell(mingw.gcc.iso.O2 bits ${MINGW} - ${SAMPLED_STRIDE} -std=c++20 -O2)
cosdf_cell(mingw.clang.O3 bits ${MINGW} ${CROSS_CLANG} ${SAMPLED_STRIDE} -std=gnu++20 -O3 -march=x86-64-v3
           -ffp-contract=fast)
cosdf_cell(mingw.gcc.control-barriers wrong ${MINGW} - - CONTROL barriers -std=gnu++20 -O3 -march=x86-64-v3)
cosdf_cell(mingw.clang.control-barriers wrong ${MINGW} ${CROSS_CLANG} - CONTROL barriers -std=gnu++20 -O3
           -march=x86-64-v3 -ffp-contract=fast)
# What hidden means on PE: a DLL with the kernel exports only what it marks.
set(MINGW_GCC_LIBS /usr/lib/gcc/x86_64-w64-mingw32/12-win32)
add_test(NAME matrix.mingw.gcc.dll_exports
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/visibility/pe_exports.sh ${PROJECT_SOURCE_DIR} ${MATRIX_DIR}/dll.gcc
                 x86_64-w64-mingw32-objdump x86_64-w64-mingw32-g++-win32)
add_test(NAME matrix.mingw.clang.dll_exports
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/visibility/pe_exports.sh ${PROJECT_SOURCE_DIR} ${MATRIX_DIR}/dll.clang
                 x86_64-w64-mingw32-objdump ${CROSS_CLANG} --target=x86_64-w64-mingw32 -isystem
                 ${MINGW_GCC_LIBS}/include/c++ -isystem ${MINGW_GCC_LIBS}/include/c++/x86_64-w64-mingw32
                 -L${MINGW_GCC_LIBS})

# WebAssembly (wasm32-wasi, Clang 14), run by node: round to nearest only and
# no status flags; with -msimd128 the batch takes the 128-bit SIMD path, and the
# digest shows it bit-identical to the scalar routine and the native build.
set(WASM ${TOOLCHAINS}/wasm32-wasi.cmake)
cosdf_cell(wasm32.clang.O3 bits:nearest/flags:none ${WASM} - ${SAMPLED_STRIDE} -std=gnu++20 -O3 -ffp-contract=fast)
cosdf_cell(wasm32.clang.O2 bits:nearest/flags:none ${WASM} - ${SAMPLED_STRIDE} -std=c++20 -O2)
cosdf_cell(wasm32.clang.simd128.O3 bits:nearest/flags:none ${WASM} - ${SAMPLED_STRIDE} -std=gnu++20 -O3 -msimd128
           -ffp-contract=fast)
