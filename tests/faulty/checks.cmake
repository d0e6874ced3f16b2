# Every variant of faults.cmake through the three checks of the kernel: the
# conformance checker, cosdf-report --quick and the unit tests that call the
# kernel (cosdf_kernel_tests).  Each must fail every wrong kernel and pass
# every control.  Tests faulty.<variant>.<check>, labelled faulty.
include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)

# The batch paths this processor runs, asked of the kernel itself.
set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/available_paths)
try_run(probe_status probe_compiled ${probe_dir}
        SOURCES ${PROJECT_SOURCE_DIR}/tests/coverage/available_paths.c ${PROJECT_SOURCE_DIR}/math/__cosdf.cpp
        CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/math CXX_STANDARD 20
        COMPILE_OUTPUT_VARIABLE probe_errors RUN_OUTPUT_VARIABLE probe_output)
if(NOT probe_compiled OR NOT probe_status EQUAL 0)
  message(FATAL_ERROR "cannot list the batch paths this processor runs:\n${probe_errors}${probe_output}")
endif()
string(REGEX MATCHALL "[a-z0-9]+ available" available_paths "${probe_output}")
list(TRANSFORM available_paths REPLACE " available" "")

foreach(variant IN LISTS COSDF_FAULTS)
  set(path ${COSDF_FAULT_${variant}_PATH})
  if(path AND NOT path IN_LIST available_paths)
    message(STATUS "faulty.${variant}: not checked, since this processor does not run the ${path} path")
    continue()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/faulty/${variant}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DFAULT=${variant} -DSOURCE=${PROJECT_SOURCE_DIR}/math/__cosdf.cpp -DOUTPUT=${source}
            -P ${CMAKE_CURRENT_LIST_DIR}/variant.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/math/__cosdf.cpp ${CMAKE_CURRENT_LIST_DIR}/faults.cmake
            ${CMAKE_CURRENT_LIST_DIR}/variant.cmake
    COMMENT "Writing the kernel variant ${variant}")
  set(kernel cosdf_variant_${variant})
  add_library(${kernel} STATIC ${source})
  target_include_directories(${kernel} PUBLIC ${PROJECT_SOURCE_DIR}/math PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # The fused steps are the helper's __builtin_fma and nothing else.
  target_compile_options(${kernel} PRIVATE -ffp-contract=off)

  set(verdict ${CMAKE_COMMAND} -DVERDICT=${COSDF_FAULT_${variant}_VERDICT})
  set(verdict_script -P ${CMAKE_CURRENT_LIST_DIR}/verdict.cmake --)

  # The checker on the variant is a program of its own; its test runs it
  # through the verdict, which takes a death on the fault as a rejection.
  cosdf_add_conformance_checker(NAME faulty.${variant}.checker TARGET ${kernel})
  get_property(data GLOBAL PROPERTY COSDF_CONFORMANCE_DATA)
  add_test(NAME faulty.${variant}.conformance
           COMMAND ${verdict} "-DREJECTS=\nFAIL: " "-DACCEPTS=\nPASS: all [0-9]+ results and flags match"
                   ${verdict_script} $<TARGET_FILE:faulty.${variant}.checker> ${data}/discriminating.txt
                   ${data}/edge_cases.txt)

  cosdf_report_executable(cosdf-report-${variant} ${kernel})
  add_test(NAME faulty.${variant}.report
           COMMAND ${verdict} "-DREJECTS=\nFAIL: " "-DACCEPTS=\nPASS: every comparison matches" ${verdict_script}
                   $<TARGET_FILE:cosdf-report-${variant}> --quick --threads 2
                   --out ${CMAKE_CURRENT_BINARY_DIR}/faulty/report_${variant})

  add_executable(cosdf_tests_${variant})
  target_link_libraries(cosdf_tests_${variant} PRIVATE cosdf_kernel_tests ${kernel} GTest::gtest_main)
  add_test(NAME faulty.${variant}.unit
           COMMAND ${verdict} "-DREJECTS=\n\\[  FAILED  \\] " "-DACCEPTS=\n\\[  PASSED  \\] " ${verdict_script}
                   $<TARGET_FILE:cosdf_tests_${variant}>)

  set_tests_properties(faulty.${variant}.conformance faulty.${variant}.report faulty.${variant}.unit
                       PROPERTIES LABELS faulty)
endforeach()
