#!/usr/bin/env bash
# Installs the built package into a scratch prefix, then builds the bit
# checker against it twice, through find_package(cosdf) and through
# pkg-config, and runs both on the discriminating arguments.
#
#   install_and_use.sh BUILD_DIR SOURCE_DIR DATA WORK_DIR
set -euo pipefail
build=$1 src=$2 data=$3 work=$4
rm -rf "$work"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/include/cosdf/math_internal.h"

cmake -S "$src/tests/consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCOSDF_SOURCE_DIR="$src" >/dev/null
cmake --build "$work/cmake" >/dev/null
echo "find_package(cosdf):"
"$work/cmake/check" "$data"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
read -r -a flags <<<"$(pkg-config --cflags --libs cosdf)"
c++ -std=c++20 -O2 -I"$src/tests/support" -I"$src/oracle" "$src/tests/matrix/check_bits.cpp" \
  "${flags[@]}" -o "$work/check_pkgconfig"
echo "pkg-config cosdf:"
"$work/check_pkgconfig" "$data"
