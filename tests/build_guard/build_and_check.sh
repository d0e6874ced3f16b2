#!/usr/bin/env bash
# Builds the kernel with a given compiler and flags, as a consumer might, and
# checks what comes out.
#
#   build_and_check.sh EXPECT SOURCE_DIR DATA WORK_DIR COMPILER [FLAGS...]
#
# EXPECT is one of
#   bits        the build succeeds and gives the expected bits;
#   unguarded   the kernel with its contraction pragmas removed gives wrong
#               bits (proves the pragmas are what keeps the bits; skipped,
#               exit 77, where the processor has no FMA);
#   refused:RE  the build fails with a message matching the regex RE.
set -euo pipefail
expect=$1 src=$2 data=$3 work=$4 cxx=$5
shift 5
mkdir -p "$work"
includes=(-I"$src/math" -I"$src/oracle" -I"$src/tests/support")
kernel=$src/math/__cosdf.cpp

case $expect in
refused:*)
  pattern=${expect#refused:}
  if "$cxx" -std=c++20 "$@" -c "$kernel" -o "$work/kernel.o" 2>"$work/errors.txt"; then
    echo "FAIL: $cxx $* built the kernel; it must refuse"
    exit 1
  fi
  if ! grep -Eq -- "$pattern" "$work/errors.txt"; then
    echo "FAIL: the refusal does not say /$pattern/:"
    cat "$work/errors.txt"
    exit 1
  fi
  echo "refused as expected:"
  grep -E -- "$pattern" "$work/errors.txt" | head -n 1
  exit 0
  ;;
unguarded)
  grep -qw fma /proc/cpuinfo || { echo "no FMA on this processor: nothing to fuse"; exit 77; }
  sed '/^#pragma .*contract/d' "$kernel" >"$work/__cosdf_unguarded.cpp"
  kernel=$work/__cosdf_unguarded.cpp
  ;;
bits) ;;
*)
  echo "unknown expectation $expect"
  exit 2
  ;;
esac

# The flags apply to the kernel only; the checker is built plainly.
"$cxx" "$@" "${includes[@]}" -c "$kernel" -o "$work/kernel.o"
"$cxx" -std=c++20 -O2 "${includes[@]}" -c "$src/tests/build_guard/check_bits.cpp" -o "$work/check.o"
"$cxx" "$work/check.o" "$work/kernel.o" -o "$work/check"

set +e
"$work/check" "$data"
status=$?
set -e
case $expect:$status in
bits:0) exit 0 ;;
unguarded:1)
  echo "without its pragmas the kernel gives wrong bits, as it must"
  exit 0
  ;;
unguarded:0)
  echo "FAIL: the unguarded kernel gave the right bits: the data cannot tell a fused build"
  exit 1
  ;;
*) exit 1 ;;
esac
