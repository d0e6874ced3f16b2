#!/usr/bin/env bash
# The kernel file copied into a C library's tree: compiled by g++ and by
# clang++ with ordinary flags, its object must reference no C++ runtime (nm
# -u), and gcc and clang link it into a C program (the conformance checker),
# a C static library and a C shared object that needs no libstdc++; musl-gcc
# links it statically and dynamically, and a Clang -fsanitize=undefined build
# links with the C driver.  Every program runs and must give the
# expected bits, batch included.  The conformance checker runs on every -O2
# link and on the gcc link of each -O0 object; the other -O0 links run the
# C library's own test program, since the -O0 kernel takes some forty times
# as long through the checker and the matrix's -O0 cells check its bits.
#
#   link_the_object.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
data=("$src/data/discriminating.txt" "$src/data/edge_cases.txt")
includes=(-I"$src/math" -I"$src/conformance")
source "$(dirname "$0")/shared_object_check.sh"

for cxx in g++ clang++; do
  for opt in -O0 -O2; do
    dir=$work/$cxx$opt
    mkdir -p "$dir"
    echo "== kernel object by $cxx -std=c++20 $opt -fPIC"
    "$cxx" -std=c++20 "$opt" -fPIC -I"$src/math" -c "$src/math/__cosdf.cpp" -o "$dir/kernel.o"
    undefined=$(nm -u "$dir/kernel.o" | awk '{print $2}')
    if grep -E '^(_Z|__cxa_|__gxx_|_Unwind_)' <<<"$undefined"; then
      echo "FAIL: the object references the C++ runtime"
      exit 1
    fi
    echo "undefined symbols: ${undefined:-none}"
    for cc in gcc clang; do
      "$cc" -O2 "${includes[@]}" -c "$src/conformance/cosdf_conformance.c" -o "$dir/checker_$cc.o"
      "$cc" -O2 -fPIC -I"$src/math" -c "$src/tests/c_caller.c" -o "$dir/c_caller_$cc.o"
      echo "-- $cc: C program"
      "$cc" "$dir/checker_$cc.o" "$dir/kernel.o" -lm -o "$dir/check_$cc"
      if [ "$opt" = -O2 ] || [ "$cc" = gcc ]; then
        "$dir/check_$cc" "${data[@]}"
      fi
      echo "-- $cc: C static library"
      ar rcs "$dir/libcaller_$cc.a" "$dir/c_caller_$cc.o" "$dir/kernel.o"
      "$cc" "$src/tests/c_caller_main.c" "$dir/libcaller_$cc.a" -o "$dir/use_static_$cc"
      "$dir/use_static_$cc"
      echo "-- $cc: C shared object"
      "$cc" -shared "$dir/c_caller_$cc.o" "$dir/kernel.o" -o "$dir/libcaller_$cc.so"
      check_shared_object "$dir/libcaller_$cc.so"
      "$cc" "$src/tests/c_caller_main.c" -L"$dir" -lcaller_"$cc" -Wl,-rpath,"$dir" -o "$dir/use_shared_$cc"
      "$dir/use_shared_$cc"
    done
    # musl has no indirect functions and its own loader: static and dynamic
    # programs and a shared object.
    echo "-- musl-gcc: static C program"
    musl-gcc -O2 -static "${includes[@]}" "$src/conformance/cosdf_conformance.c" "$dir/kernel.o" \
      -o "$dir/check_musl_static"
    echo "-- musl-gcc: dynamic C program"
    musl-gcc -O2 "${includes[@]}" "$src/conformance/cosdf_conformance.c" "$dir/kernel.o" \
      -o "$dir/check_musl_dynamic"
    if [ "$opt" = -O2 ]; then
      "$dir/check_musl_static" "${data[@]}"
      "$dir/check_musl_dynamic" "${data[@]}"
    else
      for link in -static ""; do
        musl-gcc -O2 $link -I"$src/math" "$src/tests/c_caller_main.c" "$src/tests/c_caller.c" "$dir/kernel.o" \
          -o "$dir/use_musl$link"
        "$dir/use_musl$link"
      done
    fi
    echo "-- musl-gcc: C shared object"
    musl-gcc -O2 -shared -fPIC -I"$src/math" "$src/tests/c_caller.c" "$dir/kernel.o" -o "$dir/libcaller_musl.so"
    musl-gcc -O2 "$src/tests/c_caller_main.c" -L"$dir" -lcaller_musl -Wl,-rpath,"$dir" -o "$dir/use_musl"
    "$dir/use_musl"
  done
done

# Clang's -fsanitize=undefined checks indirect calls against the C++
# runtime's type information (-fsanitize=function); without that one check,
# as docs/consumers.md says, the sanitized kernel links with the C driver.
dir=$work/clang++-ubsan
mkdir -p "$dir"
echo "== kernel object by clang++ -fsanitize=undefined -fno-sanitize=function"
clang++ -std=c++20 -O2 -fsanitize=undefined -fno-sanitize=function -I"$src/math" -c "$src/math/__cosdf.cpp" \
  -o "$dir/kernel.o"
clang -O2 -fsanitize=undefined "${includes[@]}" "$src/conformance/cosdf_conformance.c" "$dir/kernel.o" -lm \
  -o "$dir/check"
"$dir/check" "${data[@]}"
