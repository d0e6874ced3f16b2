# Writes one wrong (or legitimately different) variant of the kernel:
#   cmake -DFAULT=<name> -DSOURCE=<math/__cosdf.cpp> -DOUTPUT=<file> -P variant.cmake
# The fault's text (faults.cmake) must occur exactly once in the kernel:
# otherwise the build stops, so that an edit of the kernel cannot quietly
# turn a fault into no change at all, or into another one.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)
if(NOT FAULT IN_LIST COSDF_FAULTS)
  message(FATAL_ERROR "no fault '${FAULT}' in ${CMAKE_CURRENT_LIST_DIR}/faults.cmake")
endif()
file(READ "${SOURCE}" kernel)
set(find "${COSDF_FAULT_${FAULT}_FIND}")
string(REPLACE "${find}" "" without "${kernel}")
string(LENGTH "${kernel}" length)
string(LENGTH "${without}" length_without)
string(LENGTH "${find}" length_find)
math(EXPR occurrences "(${length} - ${length_without}) / ${length_find}")
if(NOT occurrences EQUAL 1)
  message(FATAL_ERROR "fault ${FAULT}: the text to replace occurs ${occurrences} times in ${SOURCE}, "
                      "not once; update tests/faulty/faults.cmake to the kernel:\n${find}")
endif()
string(REPLACE "${find}" "${COSDF_FAULT_${FAULT}_REPLACE}" variant "${kernel}")
# What the replacement texts call comes first (variant_support.h).
file(WRITE "${OUTPUT}" "// ${FAULT}: generated from ${SOURCE} by tests/faulty/variant.cmake\n"
                       "#include \"variant_support.h\"\n${variant}")
