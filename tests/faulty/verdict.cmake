# Runs one check of the kernel on a variant and checks its verdict:
#   cmake -DVERDICT=REJECTED|ACCEPTED -DREJECTS=<regex> -DACCEPTS=<regex>
#         -P verdict.cmake -- <check program> [args...]
# A wrong kernel is rejected when the check exits 1 printing REJECTS, or
# dies of it (a batch that reads the null array of an empty batch), by a
# signal or a sanitizer's report; a control is accepted when the check
# exits 0 printing ACCEPTS.
include(${CMAKE_CURRENT_LIST_DIR}/../cli/command_after_dashes.cmake)
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(VERDICT STREQUAL REJECTED)
  if(status STREQUAL 1 AND out MATCHES "${REJECTS}")
    message("rejected: the check failed")
  elseif(NOT status MATCHES "^[0-9]+$")
    message("rejected: the check died (${status})")
  elseif(err MATCHES "SUMMARY: [A-Za-z]+Sanitizer: ")
    message("rejected: the check died (a sanitizer's report)")
  else()
    message(FATAL_ERROR "not rejected: exit status ${status}, and no /${REJECTS}/")
  endif()
elseif(NOT status STREQUAL 0 OR NOT out MATCHES "${ACCEPTS}")
  message(FATAL_ERROR "not accepted: exit status ${status}, or no /${ACCEPTS}/")
endif()
