# cosdf_add_conformance_test(NAME <name> TARGET <target> [EXHAUSTIVE])
#
# Checks a build of the kernel exactly as the consumer made it.  Adds an
# executable <name>, the conformance checker (C, linked by the C compiler
# driver) linked with <target>, the consumer's object or static library that
# holds math/__cosdf.cpp compiled with their own compiler and flags, and a
# test <name> that runs it on the discriminating arguments and the edge cases
# in every rounding direction, through __cosdf and every batch path.  The
# test passes when every result has the expected bits; otherwise it prints
# the first mismatches, the wrong evaluations they match and their count, or
# says plainly that the program runs with subnormals flushed (FTZ/DAZ) when
# that is all that differs.  Damaged data files fail it before anything runs.
# With EXHAUSTIVE it also compares the digests of every binary32 argument in
# [-pi/4, pi/4], in each direction, with the published ones (digests.txt):
# about half a minute of one core.  Needs the C language enabled.
#
# Installed, the checker, its header and data sit beside this file; in the
# source tree the data are in data/ and the kernel's header in math/.
# Kept as global properties, since the function may be called from any
# directory of the including project.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/discriminating.txt)
  set_property(GLOBAL PROPERTY COSDF_CONFORMANCE_DATA ${CMAKE_CURRENT_LIST_DIR})
  set_property(GLOBAL PROPERTY COSDF_CONFORMANCE_INCLUDE ${CMAKE_CURRENT_LIST_DIR})
else()
  set_property(GLOBAL PROPERTY COSDF_CONFORMANCE_DATA ${CMAKE_CURRENT_LIST_DIR}/../data)
  set_property(GLOBAL PROPERTY COSDF_CONFORMANCE_INCLUDE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../math)
endif()
set_property(GLOBAL PROPERTY COSDF_CONFORMANCE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/cosdf_conformance.c)

# cosdf_add_conformance_checker(NAME <name> TARGET <target>) adds only the
# executable, for a project that runs it its own way (under an emulator, or
# expecting a verdict); cosdf_add_conformance_test() adds it and its test.
function(cosdf_add_conformance_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "EXHAUSTIVE" "NAME;TARGET" "")
  cosdf_add_conformance_checker(NAME ${arg_NAME} TARGET ${arg_TARGET})
  get_property(data GLOBAL PROPERTY COSDF_CONFORMANCE_DATA)
  set(exhaustive)
  if(arg_EXHAUSTIVE)
    set(exhaustive --exhaustive ${data}/digests.txt)
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_NAME} ${data}/discriminating.txt ${data}/edge_cases.txt ${exhaustive})
endfunction()

function(cosdf_add_conformance_checker)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TARGET" "")
  if(NOT arg_NAME OR NOT arg_TARGET)
    message(FATAL_ERROR "cosdf_add_conformance_test(NAME <name> TARGET <target>)")
  endif()
  if(NOT CMAKE_C_COMPILER_LOADED)
    message(FATAL_ERROR "cosdf_add_conformance_test: the checker is C; enable the C language in project()")
  endif()
  # A mistyped name would fail only at link time ("cannot find -l..."),
  # and a shared library with "undefined reference to __cosdf", since the
  # kernel's symbols are hidden: say so here instead.
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "cosdf_add_conformance_test: TARGET ${arg_TARGET} is not a target (defined before this call); "
                        "name the object or static library that compiles __cosdf.cpp")
  endif()
  get_target_property(type ${arg_TARGET} TYPE)
  if(NOT type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY)$")
    message(FATAL_ERROR "cosdf_add_conformance_test: TARGET ${arg_TARGET} is a ${type}; it must be an object or static "
                        "library, since the kernel's symbols are hidden and a shared library or executable does not "
                        "export them to the checker")
  endif()
  get_property(source GLOBAL PROPERTY COSDF_CONFORMANCE_SOURCE)
  get_property(include GLOBAL PROPERTY COSDF_CONFORMANCE_INCLUDE)
  add_executable(${arg_NAME} ${source})
  target_include_directories(${arg_NAME} PRIVATE ${include})
  # The kernel needs no C++ runtime, so the C driver links it, as a C
  # library would be linked.
  set_target_properties(${arg_NAME} PROPERTIES LINKER_LANGUAGE C C_STANDARD 11)
  target_link_libraries(${arg_NAME} PRIVATE ${arg_TARGET})
  if(NOT MSVC)
    target_link_libraries(${arg_NAME} PRIVATE m) # fesetround
  endif()
endfunction()
