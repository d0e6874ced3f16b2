#!/usr/bin/env bash
# Builds and checks one cell of the build matrix.
#
#   cell.sh EXPECT SOURCE_DIR DATA WORK_DIR TOOLCHAIN COMPILER STRIDE REFERENCE [FLAGS...]
#
# TOOLCHAIN is a CMake toolchain file or "native"; COMPILER a C++ compiler
# for native cells (ignored for cross cells); STRIDE the digest stride and
# REFERENCE the native build's checker output for it.  EXPECT is
#   bits        the cell gives the oracle's bits on the discriminating
#               arguments in every direction, and the native digest;
#   unguarded   the kernel with its contraction guards (the pragmas and the
#               asm barrier) deleted gives wrong bits (the control showing
#               the guards are what keeps them;
#               exit 77, skipped, where a native processor has no FMA);
#   refused:RE  the kernel file does not compile, with a message matching RE.
# It writes WORK_DIR/result.tsv: architecture, compiler, flags, outcome.
set -euo pipefail
expect=$1 src=$2 data=$3 work=$4 toolchain=$5 compiler=$6 stride=$7 reference=$8
shift 8
flags=("$@")
rm -rf "$work"
mkdir -p "$work"

configure=(-S "$src/tests/matrix" -B "$work/build" -G Ninja -DCOSDF_SOURCE_DIR="$src"
           "-DCOSDF_KERNEL_FLAGS=$(IFS=';'; echo "${flags[*]}")")
if [ "$toolchain" = native ]; then
  configure+=(-DCMAKE_CXX_COMPILER="$compiler")
  arch=x86-64
  label=$compiler
else
  configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  arch=$(basename "$toolchain" -linux-gnu.cmake)
  label=$arch-linux-gnu-g++
fi
if [ "$expect" = unguarded ]; then
  if [ "$toolchain" = native ] && ! grep -qw fma /proc/cpuinfo; then
    echo "no FMA on this processor: nothing to fuse"
    exit 77
  fi
  sed -e '/^#pragma .*contract/d' -e '/__asm__/d' "$src/math/__cosdf.cpp" >"$work/__cosdf_unguarded.cpp"
  configure+=(-DCOSDF_KERNEL_SOURCE="$work/__cosdf_unguarded.cpp")
fi
record() { printf '%s\t%s\t%s\t%s\n' "$arch" "$label" "${flags[*]}" "$1" >"$work/result.tsv"; }

cmake "${configure[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }

if [[ $expect == refused:* ]]; then
  pattern=${expect#refused:}
  if cmake --build "$work/build" --target kernel >"$work/build.log" 2>&1; then
    echo "FAIL: the kernel built with ${flags[*]}; it must be refused"
    exit 1
  fi
  message=$(grep -Eo -- "#error.*|error: .*" "$work/build.log" | grep -E -- "$pattern" | head -n 1 || true)
  if [ -z "$message" ]; then
    echo "FAIL: the build failed without a message matching /$pattern/:"
    cat "$work/build.log"
    exit 1
  fi
  echo "refused: $message"
  message=${message#*error: }
  record "refused: ${message#\#error }"
  exit 0
fi

cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
IFS=";" read -r -a run <"$work/build/run_check.txt" || true # no final newline
[ -n "${run[0]}" ] || run=("${run[@]:1}")
set +e
"${run[@]}" "$data" "$stride" | tee "$work/check.log"
status=${PIPESTATUS[0]}
set -e

case $expect:$status in
bits:0)
  got=$(grep '^digest' "$work/check.log")
  want=$(grep '^digest' "$reference")
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "FAIL: the digest differs from the native build's: $want"
    exit 1
  fi
  record "bit-identical (stride $stride digest)"
  ;;
unguarded:1)
  echo "without its pragmas the kernel gives wrong bits, as it must"
  record "control: wrong bits once the contraction guards are deleted"
  ;;
unguarded:0)
  echo "FAIL: the unguarded kernel gave the right bits: the data cannot tell a fused build"
  exit 1
  ;;
*) exit 1 ;;
esac
