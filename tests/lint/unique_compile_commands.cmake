# Writes OUT/compile_commands.json with one entry for each file of the
# source tree that the build compiles, the first the build lists.  The build
# compiles the checker once for every kernel it links, build_info.cpp once
# for every report, and the wrong kernels of tests/faulty/ into the build
# tree; clang-tidy needs each source once, and not the generated variants.
#   cmake -DIN=<compile_commands.json> -DSOURCE_DIR=<dir> -DBINARY_DIR=<dir> -DOUT=<dir>
#         -P unique_compile_commands.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${IN}" json)
string(JSON count LENGTH "${json}")
set(entries "")
set(seen "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  string(JSON source GET "${entry}" file)
  string(FIND "${source}" "${SOURCE_DIR}/" in_source)
  string(FIND "${source}" "${BINARY_DIR}/" in_binary)
  if(NOT in_source EQUAL 0 OR in_binary EQUAL 0 OR source IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${source}")
  if(entries STREQUAL "")
    set(entries "${entry}")
  else()
    string(APPEND entries ",\n${entry}")
  endif()
endforeach()
file(WRITE "${OUT}/compile_commands.json" "[\n${entries}\n]\n")
list(LENGTH seen kept)
message("clang-tidy: ${kept} sources of the ${count} compile commands")
