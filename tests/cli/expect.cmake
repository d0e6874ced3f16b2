# Runs a command and checks its exit status and what it prints.  STALE names
# a file that is written before the command runs and must be gone after it;
# SAVE a file that receives the command's standard output.
#   cmake -DEXIT=<status> [-DSTDOUT=<regex>] [-DSTDERR=<regex>] [-DSTALE=<file>]
#         [-DSAVE=<file>] -P expect.cmake -- <command> [args...]
include(${CMAKE_CURRENT_LIST_DIR}/command_after_dashes.cmake)
if(DEFINED STALE)
  file(WRITE "${STALE}" "left by an earlier run\n")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(DEFINED SAVE)
  file(WRITE "${SAVE}" "${out}")
endif()
if(NOT status STREQUAL EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXIT}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match /${STDOUT}/")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match /${STDERR}/")
endif()
if(DEFINED STALE AND EXISTS "${STALE}")
  message(FATAL_ERROR "${STALE} is still there")
endif()
