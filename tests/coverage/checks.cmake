# Branch coverage of math/__cosdf.cpp under the conformance checker alone
# and under cosdf-report --quick alone, each against a sweep of every batch
# length on the same instrumented build (branches.cmake).  gcov reads the
# counts of GCC's own version only, so this is a GCC build's test.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  return()
endif()
string(REGEX MATCH "^[0-9]+" gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(GCOV NAMES gcov-${gcc_major} gcov REQUIRED)
get_property(conformance_data GLOBAL PROPERTY COSDF_CONFORMANCE_DATA)

foreach(check conformance report)
  set(kernel cosdf_coverage_${check})
  add_library(${kernel} STATIC ${PROJECT_SOURCE_DIR}/math/__cosdf.cpp)
  target_include_directories(${kernel} PUBLIC ${PROJECT_SOURCE_DIR}/math)
  # Atomic counters: the report calls the kernel from several threads.
  target_compile_options(${kernel} PRIVATE --coverage -fprofile-update=atomic)
  target_link_options(${kernel} INTERFACE --coverage)
  add_executable(cosdf-coverage-sweep-${check} ${CMAKE_CURRENT_LIST_DIR}/sweep.c)
  target_link_libraries(cosdf-coverage-sweep-${check} PRIVATE ${kernel})
  set(measure ${CMAKE_COMMAND} -DGCOV=${GCOV} -DOBJECT=$<TARGET_OBJECTS:${kernel}>
              -DSOURCE=${PROJECT_SOURCE_DIR}/math/__cosdf.cpp -P ${CMAKE_CURRENT_LIST_DIR}/branches.cmake --
              $<TARGET_FILE:cosdf-coverage-sweep-${check}> --)
  if(check STREQUAL conformance)
    # The checker on the instrumented build, which must pass as the
    # kernel does.
    cosdf_add_conformance_test(NAME coverage.conformance_checker TARGET ${kernel})
    add_test(NAME coverage.conformance
             COMMAND ${measure} $<TARGET_FILE:coverage.conformance_checker> ${conformance_data}/discriminating.txt
                     ${conformance_data}/edge_cases.txt)
    set_tests_properties(coverage.conformance coverage.conformance_checker PROPERTIES RESOURCE_LOCK ${kernel})
  else()
    cosdf_report_executable(cosdf-report-coverage ${kernel})
    add_test(NAME coverage.report COMMAND ${measure} $<TARGET_FILE:cosdf-report-coverage> --quick --threads 2 --out
                                          ${CMAKE_CURRENT_BINARY_DIR}/coverage_report)
  endif()
endforeach()
set_tests_properties(coverage.conformance coverage.report PROPERTIES LABELS coverage)
