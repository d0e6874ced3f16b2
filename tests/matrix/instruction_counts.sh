#!/usr/bin/env bash
# Instructions per element of the two-lane vector paths that cannot be timed
# here (VSX, the z13 vector facility), counted as qemu-user executes them:
# one instruction per translation block (-singlestep) and a log line per
# block run (-d exec,nochain); only addresses inside the path's function
# count.  The difference between two batch lengths is the loop's own cost,
# without the call, the set-up and the ends.  Run by hand, not by the suite:
#   instruction_counts.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
mkdir -p "$work"
cd "$work"
cat >drive.c <<'C'
#include <stdlib.h>

#include "math_internal.h"

/* Runs the last path of __cosdf_batch_paths once over argv[1] elements. */
int main(int argc, char** argv) {
  struct __cosdf_batch_path p[COSDF_MAX_BATCH_PATHS];
  const size_t paths = __cosdf_batch_paths(p), n = argc > 1 ? strtoul(argv[1], 0, 10) : 1024;
  double* x = malloc(n * sizeof *x);
  float* y = malloc(n * sizeof *y);
  for (size_t i = 0; i < n; ++i) x[i] = 0.5 + (double)i * 1e-6;
  p[paths - 1].run(x, y, n);
  return y[n - 1] > 2;
}
C

# count EMULATOR TRIPLE CXX FUNCTION FLAGS...
count() {
  local emulator=$1 triple=$2 cxx=$3 function=$4
  shift 4
  read -r -a compiler <<<"$cxx"
  "${compiler[@]}" -std=gnu++20 -O3 "$@" -I"$src/math" -c "$src/math/__cosdf.cpp" -o kernel.o
  "$triple-gcc" -O2 "$@" -static -I"$src/math" drive.c kernel.o -o drive
  local start size
  read -r start size < <("$triple-nm" -S drive | awk -v f="$function" '$4 == f { print $1, $2 }')
  local n counts=()
  for n in 1024 2048 65536 131072; do
    "$emulator" -singlestep -d exec,nochain -D exec.log ./drive "$n"
    counts+=("$(sed -n 's/^Trace [^[]*\[[0-9a-f]*\/\([0-9a-f]*\)\/.*/\1/p' exec.log |
      python3 -c "import sys; s, z = int('$start', 16), int('$size', 16)
print(sum(1 for line in sys.stdin if s <= int(line, 16) < s + z))")")
  done
  python3 -c "print('| $triple | $cxx${*:+ $*} | %.2f | %.2f |' % (($((counts[1] - counts[0]))) / 1024, ($((counts[3] - counts[2]))) / 65536))"
}
echo "| target | compiler and flags | instructions per element, n = 1024 to 2048 | prefetching, n = 65536 to 131072 |"
echo "|---|---|---|---|"
count qemu-ppc64le powerpc64le-linux-gnu powerpc64le-linux-gnu-g++ __cosdf_batch_vsx
count qemu-ppc64le powerpc64le-linux-gnu "clang++ --target=powerpc64le-linux-gnu" __cosdf_batch_vsx
count qemu-s390x s390x-linux-gnu s390x-linux-gnu-g++ __cosdf_batch_vx -march=z13
count qemu-s390x s390x-linux-gnu "clang++ --target=s390x-linux-gnu" __cosdf_batch_vx
count qemu-s390x s390x-linux-gnu "clang++ --target=s390x-linux-gnu" __cosdf_batch_vx -march=z13
