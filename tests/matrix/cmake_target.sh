#!/usr/bin/env bash
# The project's own CMake target, cross-built: builds and installs the
# library with a toolchain file, builds the installed-package consumer's
# conformance checker against it with the same toolchain, runs it under the
# toolchain's emulator and expects the directions named (as in cell.sh's
# bits:MODES).
# For alpha this shows the target adding -mfp-rounding-mode=d, without which
# only round to nearest is honoured there.
#   cmake_target.sh SOURCE_DIR WORK_DIR TOOLCHAIN EMULATOR MODES
set -euo pipefail
src=$1 work=$2 toolchain=$3 emulator=$4 modes=${5//+/ }
rm -rf "$work"
cmake -S "$src" -B "$work/library" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCOSDF_BUILD_TESTING=OFF \
  >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
cmake --build "$work/library" >/dev/null
cmake --install "$work/library" --prefix "$work/prefix" >/dev/null
cmake -S "$src/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCOSDF_SOURCE_DIR="$src" >/dev/null
cmake --build "$work/consumer" --target conformance >/dev/null
read -r -a run <<<"$emulator"
"${run[@]}" "$work/consumer/conformance" "$src/data/discriminating.txt" "$src/data/edge_cases.txt" |
  tee "$work/check.log"
got=$(sed -n 's/^modes honoured: //p' "$work/check.log")
[ "$got" = "$modes" ] || { echo "FAIL: honoured \"$got\", expected \"$modes\""; exit 1; }
