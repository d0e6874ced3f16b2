# Runs the unit tests linked with a kernel variant and checks the verdict:
#   cmake -DVERDICT=REJECTED|ACCEPTED -P unit_verdict.cmake -- <test program> [args...]
# A wrong kernel is rejected when a test fails, or when the program dies of
# it (a batch that reads the null array of an empty batch), by a signal or
# a sanitizer's report; a control is accepted when every test passes.
set(command)
set(after_dashes OFF)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(after_dashes AND DEFINED CMAKE_ARGV${i})
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(VERDICT STREQUAL REJECTED)
  if(status STREQUAL 1 AND out MATCHES "\n\\[  FAILED  \\] ")
    message("rejected: a test failed")
  elseif(NOT status MATCHES "^[0-9]+$")
    message("rejected: the tests died (${status})")
  elseif(err MATCHES "SUMMARY: [A-Za-z]+Sanitizer: ")
    message("rejected: the tests died (a sanitizer's report)")
  else()
    message(FATAL_ERROR "not rejected: exit status ${status} and no failed test")
  endif()
elseif(NOT status STREQUAL 0 OR NOT out MATCHES "\n\\[  PASSED  \\] ")
  message(FATAL_ERROR "not accepted: exit status ${status}")
endif()
