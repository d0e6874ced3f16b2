# Checks the proofs' object in the report's summary.json: every proof held,
# the model was checked against the kernel, and the certified figures are
# there as numbers.
#   cmake -DSUMMARY=<path> -P summary_proofs.cmake
file(READ "${SUMMARY}" json)
string(JSON pass GET "${json}" proofs pass)
if(NOT pass)
  message(FATAL_ERROR "a proof failed: ${pass}")
endif()
foreach(path "poly_supnorm 1" "sum_minus_p nearest 1" "sum_minus_p upward 1" "sum_minus_p downward 0"
             "result_error_ulp_nearest" "midpoint_distance_ulp_nearest" "boundary_distance_ulp towardzero")
  separate_arguments(keys UNIX_COMMAND "${path}")
  string(JSON type TYPE "${json}" proofs ${keys})
  if(NOT type STREQUAL "NUMBER")
    message(FATAL_ERROR "proofs ${path} is ${type}, not a number")
  endif()
endforeach()
# The model tied to the kernel: the same coefficients, and results compared
# on the discriminating arguments, none differing.
string(JSON coefficients GET "${json}" proofs kernel coefficients_failure)
string(JSON compared GET "${json}" proofs kernel results_compared)
string(JSON differing GET "${json}" proofs kernel results_differing)
if(NOT coefficients STREQUAL "" OR compared LESS 1 OR NOT differing EQUAL 0)
  message(FATAL_ERROR "the model is not the kernel's: '${coefficients}', ${differing} of ${compared} differ")
endif()
string(JSON bound GET "${json}" proofs result_error_ulp_nearest)
if(bound GREATER 0.501 OR bound LESS 0.5)
  message(FATAL_ERROR "proved result error ${bound} ulp is not in [0.5, 0.501]")
endif()
string(JSON thresholds LENGTH "${json}" proofs thresholds)
math(EXPR last "${thresholds} - 1")
foreach(i RANGE ${last})
  string(JSON proved GET "${json}" proofs thresholds ${i} proved)
  if(NOT proved)
    string(JSON arguments GET "${json}" proofs thresholds ${i} arguments)
    message(FATAL_ERROR "threshold not proved: ${arguments}")
  endif()
endforeach()
