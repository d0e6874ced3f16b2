# The compiler, flag and architecture matrix.  Each cell builds the kernel
# file with the cell's flags in a consumer project of its own and checks the
# discriminating arguments in every direction and a digest of the results
# against the native build's; refused cells must fail with their message.

# The native build (the project's own library) gives the reference digests.
add_executable(cosdf_check matrix/check_bits.cpp)
target_include_directories(cosdf_check PRIVATE support)
target_link_libraries(cosdf_check PRIVATE cosdf::cosdf cosdf_oracle)

set(MATRIX_DIR ${CMAKE_CURRENT_BINARY_DIR}/matrix)
file(MAKE_DIRECTORY ${MATRIX_DIR})
set(NATIVE_STRIDE 1)   # every binary32 argument in [0, pi/4]
set(CROSS_STRIDE 16)   # 66 million arguments under qemu-user
foreach(stride ${NATIVE_STRIDE} ${CROSS_STRIDE})
  add_test(NAME matrix.reference_stride_${stride}
           COMMAND sh -c "\"$1\" \"$2\" $3 > \"$4\"" sh $<TARGET_FILE:cosdf_check> ${DISCRIMINATING_DATA} ${stride}
                   ${MATRIX_DIR}/reference_${stride}.txt)
  set_tests_properties(matrix.reference_stride_${stride} PROPERTIES FIXTURES_SETUP matrix_reference)
endforeach()

function(cosdf_cell name expect toolchain compiler stride)
  add_test(NAME matrix.${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/cell.sh ${expect} ${PROJECT_SOURCE_DIR} ${DISCRIMINATING_DATA}
                   ${MATRIX_DIR}/${name} ${toolchain} ${compiler} ${stride} ${MATRIX_DIR}/reference_${stride}.txt
                   ${ARGN})
  set_tests_properties(matrix.${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS matrix
                       FIXTURES_REQUIRED matrix_reference FIXTURES_SETUP matrix_cells)
endfunction()

# Native: both compilers, every optimisation level, three targets (x86-64-v3
# and native have FMA), ISO and GNU dialects.
foreach(compiler g++ clang++)
  foreach(opt O0 O2 O3)
    foreach(march x86-64 x86-64-v3 native)
      foreach(dialect c++20 gnu++20)
        cosdf_cell(${compiler}.${opt}.${march}.${dialect} bits native ${compiler} ${NATIVE_STRIDE}
                   -std=${dialect} -${opt} -march=${march})
      endforeach()
    endforeach()
  endforeach()
  # Contraction asked for outright.
  cosdf_cell(${compiler}.fp-contract-fast bits native ${compiler} ${NATIVE_STRIDE}
             -std=gnu++20 -O3 -march=native -ffp-contract=fast)
  cosdf_cell(${compiler}.unguarded unguarded native ${compiler} ${NATIVE_STRIDE}
             -std=gnu++20 -O3 -march=native -ffp-contract=fast)
  cosdf_cell(${compiler}.fast-math bits native ${compiler} ${NATIVE_STRIDE} -O2 -ffast-math)
endforeach()
cosdf_cell(g++.x87 "refused:build with -mfpmath=sse" native g++ ${NATIVE_STRIDE} -O2 -mfpmath=387)

# Cross-built with Debian's cross compilers, run under qemu-user.
set(TOOLCHAINS ${PROJECT_SOURCE_DIR}/cmake/toolchains)
foreach(arch aarch64 riscv64 powerpc64le)
  cosdf_cell(${arch}.gnu.O3 bits ${TOOLCHAINS}/${arch}-linux-gnu.cmake - ${CROSS_STRIDE} -std=gnu++20 -O3)
  cosdf_cell(${arch}.iso.O2 bits ${TOOLCHAINS}/${arch}-linux-gnu.cmake - ${CROSS_STRIDE} -std=c++20 -O2)
  cosdf_cell(${arch}.unguarded unguarded ${TOOLCHAINS}/${arch}-linux-gnu.cmake - ${CROSS_STRIDE} -std=gnu++20 -O3)
endforeach()
foreach(opt O2 O3)
  cosdf_cell(i686.sse.${opt} bits ${TOOLCHAINS}/i686-linux-gnu.cmake - ${CROSS_STRIDE}
             -std=gnu++20 -${opt} -msse2 -mfpmath=sse)
endforeach()
cosdf_cell(i686.x87 "refused:-msse2 -mfpmath=sse" ${TOOLCHAINS}/i686-linux-gnu.cmake - ${CROSS_STRIDE} -std=gnu++20 -O2)

# The table of what is verified and what is refused, from the cells' results.
add_test(NAME matrix.table COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/table.sh ${MATRIX_DIR} ${MATRIX_DIR}/table.md)
set_tests_properties(matrix.table PROPERTIES FIXTURES_REQUIRED matrix_cells)
