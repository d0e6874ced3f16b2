# The compiler, option and architecture matrix.  Each cell builds the kernel
# file with the cell's flags, as a consumer's own build would, links the
# conformance checker against it with the C driver, and checks every
# discriminating argument and edge case in every rounding direction through
# the scalar routine and every batch path; refused cells must fail with
# their message.  The discriminating arguments catch every wrong evaluation
# the data file lists, so a digest over all binary32 arguments adds nothing
# per cell: one cell per compiler hashes them all, the others every
# SAMPLED_STRIDE-th, and each digest must equal the native build's.

set(MATRIX_DIR ${CMAKE_CURRENT_BINARY_DIR}/matrix)
file(MAKE_DIRECTORY ${MATRIX_DIR})
set(SAMPLED_STRIDE 257) # 4,131,334 arguments

# The project's own build (conformance.native) gives the reference digests.
foreach(stride 1 ${SAMPLED_STRIDE})
  add_test(NAME matrix.reference_stride_${stride}
           COMMAND sh -c "\"$1\" \"$2\" \"$3\" --digest $4 > \"$5\"" sh $<TARGET_FILE:conformance.native>
                   ${PROJECT_SOURCE_DIR}/data/discriminating.txt ${PROJECT_SOURCE_DIR}/data/edge_cases.txt
                   ${stride} ${MATRIX_DIR}/reference_${stride}.txt)
  set_tests_properties(matrix.reference_stride_${stride} PROPERTIES FIXTURES_SETUP matrix_reference)
endforeach()

# cosdf_cell(NAME EXPECT TOOLCHAIN COMPILER STRIDE [CONTROL guard] [CALLER flags] [CPU model] FLAGS...)
function(cosdf_cell name expect toolchain compiler stride)
  cmake_parse_arguments(PARSE_ARGV 5 arg "" "CONTROL;CALLER;CPU" "")
  foreach(option CONTROL CALLER CPU)
    if(NOT DEFINED arg_${option})
      set(arg_${option} -)
    endif()
  endforeach()
  set(reference -)
  if(stride STREQUAL "exhaustive")
    set(reference ${PROJECT_SOURCE_DIR}/data/digests.txt)
  elseif(NOT stride STREQUAL "-")
    set(reference ${MATRIX_DIR}/reference_${stride}.txt)
  endif()
  add_test(NAME matrix.${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/cell.sh ${expect} ${PROJECT_SOURCE_DIR} ${MATRIX_DIR}/${name}
                   ${toolchain} ${compiler} ${stride} ${reference} ${arg_CONTROL} ${arg_CALLER}
                   ${arg_CPU} ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(matrix.${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS matrix
                       FIXTURES_REQUIRED matrix_reference FIXTURES_SETUP matrix_cells)
endfunction()

# Native cells: every listed compiler that is installed.
set(GCC_RELEASES 11 12)
set(CLANG_RELEASES 13 14 15 16)
list(GET CLANG_RELEASES -1 CLANG_RELEASES_NEWEST)
set(HOSTILE -std=gnu++20 -O3 -march=x86-64-v3) # FMA, so contraction can happen
set(REASSOCIATING -ffp-contract=fast -fassociative-math -fno-signed-zeros -fno-trapping-math)
set(NEEDS_CXX20 "refused:needs C[+][+]20")
set(X87 "refused:x87 arithmetic .* build with -mfpmath=sse")

foreach(compiler IN LISTS GCC_RELEASES CLANG_RELEASES)
  if(compiler IN_LIST GCC_RELEASES)
    set(family gcc)
    set(cxx g++-${compiler})
  else()
    set(family clang)
    set(cxx clang++-${compiler})
  endif()
  find_program(CELL_${cxx} ${cxx})
  if(NOT CELL_${cxx})
    message(STATUS "matrix: ${cxx} is not installed; its cells are left out")
    continue()
  endif()
  set(c ${cxx})
  macro(cell name expect)
    cosdf_cell(${c}.${name} ${expect} native ${cxx} ${SAMPLED_STRIDE} ${ARGN})
  endmacro()

  # Optimisation levels, targets and dialects.
  set(levels O0 O1 O2 O3 Os Og)
  if(NOT cxx STREQUAL "g++-11") # -Oz from GCC 12
    list(APPEND levels Oz)
  endif()
  foreach(level IN LISTS levels)
    cell(${level} bits -std=gnu++20 -${level} -march=x86-64-v3)
  endforeach()
  foreach(march x86-64 x86-64-v2 native)
    cell(march-${march} bits -std=gnu++20 -O3 -march=${march})
  endforeach()
  foreach(dialect c++20 c++2b gnu++2b)
    cell(std-${dialect} bits -std=${dialect} -O3 -march=x86-64-v3)
  endforeach()
  cell(std-c++17 ${NEEDS_CXX20} -std=c++17 -O2)
  cell(std-default ${NEEDS_CXX20} -O2)

  # Floating-point options, each on top of the hostile base.  -Ofast gets
  # the full digest.
  cosdf_cell(${c}.Ofast bits native ${cxx} 1 -std=gnu++20 -Ofast -march=x86-64-v3)
  # The newest Clang's plain build against the published exhaustive digests
  # (conformance.exhaustive checks the project's own GCC build).
  if(cxx STREQUAL "clang++-${CLANG_RELEASES_NEWEST}")
    cosdf_cell(${c}.exhaustive bits native ${cxx} exhaustive -std=c++20 -O2)
  endif()
  set(options -ffast-math -funsafe-math-optimizations "-fassociative-math -fno-signed-zeros -fno-trapping-math"
              -fassociative-math "-ffast-math -fno-finite-math-only" -freciprocal-math -ffinite-math-only
              -fno-signed-zeros -fno-trapping-math -fno-math-errno -ffp-contract=fast -ffp-contract=on
              -ffp-contract=off -frounding-math -mrecip)
  if(family STREQUAL gcc)
    # (-fexcess-precision=standard is C only; -mdaz-ftz comes with GCC 13.)
    list(APPEND options -fcx-limited-range -fexcess-precision=fast -fsignaling-nans -ffloat-store -mfpmath=sse)
    cell(mfpmath-387 ${X87} -std=gnu++20 -O2 -mfpmath=387)
    cell(mfpmath-sse+387 ${X87} -std=gnu++20 -O2 -mfpmath=sse+387)
  else()
    # (Clang ignores -fsignaling-nans and -ffloat-store, and before 16
    # -fexcess-precision, with a warning: those cells cannot differ.)
    list(APPEND options -fno-honor-infinities -fno-honor-nans -ffp-model=fast
                -ffp-model=precise -ffp-model=strict -ffp-exception-behavior=strict
                -ffp-exception-behavior=maytrap -ffp-exception-behavior=ignore -fdenormal-fp-math=ieee
                -fdenormal-fp-math=preserve-sign -fdenormal-fp-math=positive-zero)
    if(NOT compiler EQUAL 13) # -fapprox-func from Clang 14
      list(APPEND options -fapprox-func)
    endif()
    if(compiler EQUAL 16)
      list(APPEND options -fexcess-precision=fast)
    endif()
  endif()
  foreach(option IN LISTS options)
    separate_arguments(option_list UNIX_COMMAND "${option}")
    string(REPLACE " " "" option_name "${option}")
    cell(${option_name} bits ${HOSTILE} ${option_list})
  endforeach()

  # Link-time optimisation, with a caller compiled and linked with the same
  # hostile flags: rounding modes must survive it.  With -Ofast the caller's
  # link sets FTZ/DAZ, which the checker must tell apart from a fault.
  if(family STREQUAL gcc)
    set(lto_variants -flto)
    set(linker "")
  else()
    set(lto_variants -flto -flto=thin)
    set(linker -fuse-ld=lld-${compiler})
    find_program(CELL_lld-${compiler} ld.lld-${compiler})
    if(NOT CELL_lld-${compiler})
      message(STATUS "matrix: ld.lld-${compiler} is not installed; the ${cxx} link-time cells are left out")
      set(lto_variants "")
    endif()
  endif()
  foreach(lto IN LISTS lto_variants)
    string(REPLACE "=" "-" lto_name "${lto}")
    list(JOIN HOSTILE " " hostile_caller)
    list(JOIN REASSOCIATING " " reassociating_caller)
    cell(${lto_name} bits CALLER "-O3 -march=x86-64-v3 ${reassociating_caller} ${lto} ${linker}" ${HOSTILE}
         ${REASSOCIATING} ${lto})
    cell(${lto_name}-Ofast not-ieee CALLER "-Ofast -march=x86-64-v3 ${lto} ${linker}" -std=gnu++20 -Ofast
         -march=x86-64-v3 ${lto})
  endforeach()
endforeach()

# Controls: each guard of the kernel file deleted, under options where it is
# what keeps the bits (or the message).
foreach(cxx g++-12 clang++-16)
  if(NOT CELL_${cxx})
    continue()
  endif()
  cosdf_cell(${cxx}.control-barriers-contraction wrong native ${cxx} - CONTROL barriers ${HOSTILE} -ffp-contract=fast)
  cosdf_cell(${cxx}.control-barriers-reassociation wrong native ${cxx} - CONTROL barriers -std=gnu++20 -O3
             -funsafe-math-optimizations)
  cosdf_cell(${cxx}.control-c++20 refused:bit_cast native ${cxx} - CONTROL c++20 -std=c++17 -O2)
endforeach()
if(CELL_g++-12)
  cosdf_cell(g++-12.control-x87 wrong native g++-12 - CONTROL x87 -std=gnu++20 -O2 -mfpmath=387)
  cosdf_cell(g++-12.control-volatile-flto wrong native g++-12 - CONTROL volatile CALLER "-O2 -flto" -std=gnu++20
             -O2 -flto)
endif()
if(CELL_clang++-16 AND CELL_lld-16)
  cosdf_cell(clang++-16.control-volatile-flto-thin wrong native clang++-16 - CONTROL volatile
             CALLER "-O2 -flto=thin -fuse-ld=lld-16" -std=gnu++20 -O2 -flto=thin)
endif()

include(matrix/cross_cells.cmake)

# The table of what is verified and what is refused, from the cells' results.
add_test(NAME matrix.table COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/matrix/table.sh ${MATRIX_DIR} ${MATRIX_DIR}/table.md)
set_tests_properties(matrix.table PROPERTIES FIXTURES_REQUIRED matrix_cells)
