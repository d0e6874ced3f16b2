#!/usr/bin/env bash
# The package as a C project gets it: installed into a scratch prefix, then
# used by tests/consumer/ (C only) through find_package with gcc and with
# clang, and through add_subdirectory of the source tree, which must install
# nothing of its own; and through pkg-config with gcc and clang: the
# two-command conformance recipe of the README, a C static library and a C
# shared object.  Each build's programs run, the shared
# object needs no C++ runtime and exports no kernel symbol.
#
#   install_and_use.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 src=$2 work=$3
rm -rf "$work"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
conformance=$prefix/share/cosdf/conformance
for f in include/cosdf/math_internal.h share/cosdf/conformance/cosdf_conformance.c \
  share/cosdf/conformance/discriminating.txt share/cosdf/conformance/edge_cases.txt \
  share/cosdf/conformance/digests.txt; do
  test -f "$prefix/$f" || { echo "FAIL: $f is not installed"; exit 1; }
done

source "$(dirname "$0")/shared_object_check.sh"

for cc in gcc clang; do
  echo "find_package(cosdf), $cc:"
  cmake -S "$src/tests/consumer" -B "$work/find_package_$cc" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCOSDF_SOURCE_DIR="$src" >/dev/null
  cmake --build "$work/find_package_$cc" >/dev/null
  ctest --test-dir "$work/find_package_$cc" --output-on-failure | grep -E "tests passed|Failed|\*\*\*"
  check_shared_object "$work/find_package_$cc/libcaller_shared.so"
done

echo "add_subdirectory(cosdf), gcc:"
cmake -S "$src/tests/consumer" -B "$work/add_subdirectory" -G Ninja -DCONSUMER_ADD_SUBDIRECTORY=ON \
  -DCOSDF_SOURCE_DIR="$src" >/dev/null
cmake --build "$work/add_subdirectory" >/dev/null
ctest --test-dir "$work/add_subdirectory" --output-on-failure | grep -E "tests passed|Failed|\*\*\*"
check_shared_object "$work/add_subdirectory/libcaller_shared.so"
cmake --install "$work/add_subdirectory" --prefix "$work/consumer_prefix" >/dev/null
installed=$(cd "$work/consumer_prefix" && find . -type f | sort)
if [ "$installed" != "./lib/libcaller_shared.so" ]; then
  echo "FAIL: add_subdirectory installed more than the consumer's own library:"
  echo "$installed"
  exit 1
fi

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
read -r -a cflags <<<"$(pkg-config --cflags cosdf)"
read -r -a libs <<<"$(pkg-config --libs cosdf)"
for cc in gcc clang; do
  echo "pkg-config cosdf, $cc:"
  # The README's recipe for other build systems.
  "$cc" "${cflags[@]}" "$conformance/cosdf_conformance.c" "${libs[@]}" -lm -o "$work/conformance_$cc"
  "$work/conformance_$cc" "$conformance/discriminating.txt" "$conformance/edge_cases.txt"
  "$cc" -fPIC "${cflags[@]}" -c "$src/tests/c_caller.c" -o "$work/c_caller_$cc.o"
  ar rcs "$work/libcaller_static_$cc.a" "$work/c_caller_$cc.o"
  "$cc" "$src/tests/c_caller_main.c" "$work/libcaller_static_$cc.a" "${libs[@]}" -o "$work/use_static_$cc"
  "$work/use_static_$cc"
  "$cc" -shared "$work/c_caller_$cc.o" "${libs[@]}" -o "$work/libcaller_$cc.so"
  check_shared_object "$work/libcaller_$cc.so"
  "$cc" "$src/tests/c_caller_main.c" -L"$work" -lcaller_"$cc" -Wl,-rpath,"$work" -o "$work/use_shared_$cc"
  "$work/use_shared_$cc"
done
