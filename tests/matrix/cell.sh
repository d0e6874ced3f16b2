#!/usr/bin/env bash
# Builds and checks one cell of the build matrix: the kernel file compiled
# with exactly the cell's flags, as a consumer's own build would compile it,
# and the conformance checker linked against it by the C compiler driver.
#
#   cell.sh EXPECT SOURCE_DIR WORK_DIR TOOLCHAIN COMPILER STRIDE REFERENCE CONTROL CALLER CPU [FLAGS...]
#
# TOOLCHAIN is "native" (COMPILER is then the C++ compiler, and the C
# compiler of the same release links) or a CMake toolchain file (the cell is
# a CMake project of its own, tests/matrix/, run under the file's emulator;
# COMPILER is "-" for the toolchain's compiler, a clang++ for its target, or
# kernel:CLANG for that Clang on the kernel file alone and the toolchain's
# GCC for the checker).
# STRIDE is the digest stride ("-" for none) and REFERENCE the native
# build's checker output with that stride; or STRIDE is "exhaustive" and
# REFERENCE the published digests, which the checker compares itself.  CONTROL names a guard of the
# kernel file to delete first ("-" for none):
#   barriers   the empty asm statements that keep every step apart;
#   volatile   the volatile read of x that keeps calls in different
#              rounding modes apart under link-time optimisation;
#   x87        the #error lines that refuse x87 arithmetic;
#   c++20      the #error below C++20 (and the skipping of the rest).
# CALLER holds the flags the checker is compiled and linked with ("-" for
# the plain -O2), for cells that link the kernel into a hostile caller.
# CPU is the emulator's processor model (qemu's -cpu; "-" for its default),
# for cross-built cells that run on a processor without a vector unit.
# EXPECT is
#   bits[:MODES][/flags:FLAGS][/paths:PATHS][/lacks:PATHS]
#               every result and flag matches (exit 0) and the digest is
#               the native build's, in the rounding directions MODES (joined
#               by "+"; all four by default), the ones the arithmetic
#               honours, with the status flags FLAGS checked (joined by "+";
#               all five by default; "none" where the arithmetic raises
#               none), and, where PATHS is given, exactly those batch paths
#               checked (joined by "+", the scalar loop first), the last one
#               the dispatcher's, and exactly the paths after lacks: reported
#               as ones the processor lacks;
#   not-ieee    the program runs with subnormals flushed and every result
#               that does not depend on that matches (exit 3), and the
#               checker says so per direction: round to nearest exact;
#   wrong[/paths:PATHS]
#               some results differ (the control of a guard); with PATHS,
#               those batch paths are checked and the last of them, the
#               dispatcher's, gives wrong results too;
#   refused:RE  the kernel file does not compile, with a message matching RE.
# It writes WORK_DIR/result.tsv: architecture, compiler, flags, outcome, and
# the directions checked.
set -euo pipefail
expect=$1 src=$2 work=$3 toolchain=$4 compiler=$5 stride=$6 reference=$7 control=$8 caller=$9 cpu=${10}
shift 10
flags=("$@")
data=("$src/data/discriminating.txt" "$src/data/edge_cases.txt")
rm -rf "$work"
mkdir -p "$work"

kernel=$src/math/__cosdf.cpp
case $control in
-) ;;
barriers) sed -e '/__asm__("" :/d' "$kernel" >"$work/__cosdf.cpp" ;;
volatile) sed -e '/__asm__ volatile/d' "$kernel" >"$work/__cosdf.cpp" ;;
x87) sed -e '/^#error "x87/d' "$kernel" >"$work/__cosdf.cpp" ;;
c++20) sed -e 's/^#if !defined(__cplusplus) || __cplusplus < 202002L$/#if 0/' "$kernel" >"$work/__cosdf.cpp" ;;
*) echo "unknown control $control"; exit 2 ;;
esac
[ "$control" = - ] || kernel=$work/__cosdf.cpp
[ "$caller" = - ] && caller="-O2"
read -r -a caller_flags <<<"$caller"

# Code for x86-64-v3 or native needs a processor that runs it; without FMA a
# control has nothing to fuse.
if [ "$toolchain" = native ]; then
  if [[ " ${flags[*]} ${caller} " == *x86-64-v3* ]] && ! grep -qw avx2 /proc/cpuinfo; then
    echo "this processor cannot run x86-64-v3 code"
    exit 77
  fi
  if [ "$control" = barriers ] && ! grep -qw fma /proc/cpuinfo; then
    echo "no FMA on this processor: nothing to fuse"
    exit 77
  fi
fi

if [ "$toolchain" = native ]; then
  arch=x86-64
  label=$compiler
  case $compiler in
  clang++*) cc=${compiler/clang++/clang} ;;
  g++*) cc=${compiler/g++/gcc} ;;
  *) cc=cc ;;
  esac
  build_kernel() { "$compiler" "${flags[@]}" -I"$src/math" -c "$kernel" -o "$work/kernel.o"; }
  build_checker() {
    "$cc" "${caller_flags[@]}" -I"$src/math" -I"$src/conformance" \
      -c "$src/conformance/cosdf_conformance.c" -o "$work/checker.o" &&
      "$cc" "${caller_flags[@]}" "$work/checker.o" "$work/kernel.o" -lm -o "$work/check"
  }
  run=("$work/check")
else
  triple=$(basename "$toolchain" .cmake)
  arch=$triple
  configure=(-S "$src/tests/matrix" -B "$work/build" -G Ninja -DCOSDF_SOURCE_DIR="$src"
             -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCOSDF_KERNEL_SOURCE="$kernel"
             "-DCOSDF_KERNEL_FLAGS=$(IFS=';'; echo "${flags[*]}")"
             "-DCOSDF_CALLER_FLAGS=$(IFS=';'; echo "${caller_flags[*]}")")
  case $compiler in
  -) ;;
  kernel:*) configure+=(-DCOSDF_KERNEL_CLANG="${compiler#kernel:}") ;;
  *) configure+=(-DCOSDF_CROSS_CLANG="$compiler") ;; # Clang for the toolchain's target
  esac
  cmake "${configure[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  label=$(cat "$work/build/compiler.txt")
  build_kernel() { cmake --build "$work/build" --target kernel; }
  build_checker() { cmake --build "$work/build"; }
fi
described="${flags[*]}"
[ "$caller" = "-O2" ] || described="$described; caller: $caller"
[ "$cpu" = - ] || described="$described; qemu -cpu $cpu"
record() { printf '%s\t%s\t%s\t%s\t%s\n' "$arch" "$label" "$described" "$1" "${2:--}" >"$work/result.tsv"; }

if [[ $expect == refused:* ]]; then
  pattern=${expect#refused:}
  if build_kernel >"$work/build.log" 2>&1; then
    echo "FAIL: the kernel built with ${flags[*]}; it must be refused"
    exit 1
  fi
  message=$(grep -Eo -- "#error.*|error: .*" "$work/build.log" | grep -E -- "$pattern" | head -n 1 || true)
  if [ -z "$message" ]; then
    echo "FAIL: the build failed without a message matching /$pattern/:"
    cat "$work/build.log"
    exit 1
  fi
  errors=$(grep -c "error" "$work/build.log" || true)
  echo "refused: $message ($errors lines mention an error)"
  message=${message#*error: }
  message=${message#\#error }
  if [ "$control" = - ]; then record "refused: $message"; else record "control: without the C++20 guard: $message"; fi
  exit 0
fi

{ build_kernel && build_checker; } >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
if [ "$toolchain" != native ]; then
  IFS=";" read -r -a run <"$work/build/run_check.txt" || true # no final newline
  [ -n "${run[0]}" ] || run=("${run[@]:1}")
  [ "$cpu" = - ] || run=("${run[0]}" -cpu "$cpu" "${run[@]:1}")
fi
digest=()
case $stride in
-) ;;
exhaustive) digest=(--exhaustive "$reference") ;;
*) digest=(--digest "$stride") ;;
esac
set +e
"${run[@]}" "${data[@]}" "${digest[@]}" | tr -d '\r' | tee "$work/check.log" # Windows ends lines with CR LF
status=${PIPESTATUS[0]}
set -e

if [ "$stride" != - ] && [ "$stride" != exhaustive ] && [ "$status" -ne 1 ]; then
  got=$(grep '^digest' "$work/check.log" || true)
  want=$(grep '^digest' "$reference" || true)
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "FAIL: the digest differs from the native build's: $want"
    exit 1
  fi
fi
modes=$(sed -n 's/^modes honoured: //p' "$work/check.log")
flags=$(sed -n 's/^flags checked: //p' "$work/check.log")
grep -q "^status flags: this target's arithmetic raises none" "$work/check.log" && flags=none
if [[ $expect == */paths:* ]]; then
  want_paths=${expect#*/paths:} && want_paths=${want_paths%%/*}
  want_paths="${want_paths//+/ } (dispatch: ${want_paths##*+})"
  paths=$(sed -n 's/^batch paths checked: //p' "$work/check.log")
  if [ "$paths" != "$want_paths" ]; then
    echo "FAIL: the batch paths checked here are \"$paths\", the cell expects \"$want_paths\""
    exit 1
  fi
  last=${want_paths%% (*} && last=${last##* }
  if [[ $expect == wrong* ]] && ! grep -Eq "^results that differ: .*, batch $last [1-9]" "$work/check.log"; then
    echo "FAIL: without its $control guard the $last path still gives the right bits: the data cannot tell"
    exit 1
  fi
fi
if [[ $expect == */lacks:* ]]; then
  want_lacks=${expect#*/lacks:} && want_lacks=${want_lacks%%/*} && want_lacks=${want_lacks//+/ }
  lacks=$(sed -n 's/^batch paths this processor lacks: //p' "$work/check.log")
  if [ "$lacks" != "$want_lacks" ]; then
    echo "FAIL: the processor lacks the batch paths \"$lacks\" here, the cell expects \"$want_lacks\""
    exit 1
  fi
fi
if [[ $expect == bits* ]]; then
  want_modes="nearest upward downward towardzero"
  want_flags="invalid divide-by-zero overflow underflow inexact"
  if [[ $expect == */flags:* ]]; then
    want_flags=${expect#*/flags:} && want_flags=${want_flags%%/*} && want_flags=${want_flags//+/ }
  fi
  directions=${expect%%/*}
  [[ $directions == bits:* ]] && want_modes=${directions#bits:} && want_modes=${want_modes//+/ }
  if [ "$modes" != "$want_modes" ]; then
    echo "FAIL: the arithmetic honours \"$modes\" here, the cell expects \"$want_modes\""
    exit 1
  fi
  if [ "$flags" != "$want_flags" ]; then
    echo "FAIL: the arithmetic raises the flags \"$flags\" here, the cell expects \"$want_flags\""
    exit 1
  fi
fi
sampled="sampled digest"
[ "$stride" = 1 ] && sampled="full digest"
[ "$stride" = exhaustive ] && sampled="the published exhaustive digests"
[ "$stride" = - ] && sampled="no digest"
case $expect:$status in
bits*:0) record "bit-identical ($sampled)" "$modes" ;;
not-ieee:3)
  # Flushing changes no round-to-nearest result (tools/proof/flushing.h).
  if [[ " $modes " == *" nearest "* ]] && ! grep -q '^nearest: exact ' "$work/check.log"; then
    echo "FAIL: the flushed program's verdict does not say that round to nearest is exact"
    exit 1
  fi
  record "bit-identical where the environment allows; FTZ/DAZ set at link (crtfastmath.o)" "$modes"
  ;;
wrong*:1)
  echo "without its $control guard the kernel gives wrong bits, as it must"
  record "control: wrong bits once the $control guard is deleted" "$modes"
  ;;
wrong*:0 | wrong*:3)
  echo "FAIL: without its $control guard the kernel gave the right bits: the data cannot tell"
  exit 1
  ;;
*)
  echo "FAIL: expected $expect, the checker exited with $status"
  exit 1
  ;;
esac
