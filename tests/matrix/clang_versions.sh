#!/usr/bin/env bash
# The kernel file with its contraction barriers compiles, warning-free and
# with contraction asked for outright, under one Clang for every target
# Clang cross-builds here for Linux (WebAssembly has Debian's libc++ for
# Clang 14 only, which its cells use), and with each vector unit's register
# class: VSX from POWER7, and the s390x vector facility both through the
# target attribute and in a file built for z13.  The cells check the bits
# with the default Clang.
#   clang_versions.sh SOURCE_DIR CLANG++
set -euo pipefail
src=$1 clang=$2
targets=(
  x86_64-linux-gnu "i686-linux-gnu -msse2 -mfpmath=sse" aarch64-linux-gnu riscv64-linux-gnu
  powerpc64le-linux-gnu powerpc64-linux-gnu "powerpc64-linux-gnu -mcpu=power7" powerpc-linux-gnu s390x-linux-gnu
  "s390x-linux-gnu -march=z13"
  arm-linux-gnueabihf "arm-linux-gnueabihf -mfpu=neon-vfpv4" arm-linux-gnueabi
  mips64el-linux-gnuabi64 mips64-linux-gnuabi64 mipsel-linux-gnu mips-linux-gnu sparc64-linux-gnu
)
failed=0
for t in "${targets[@]}"; do
  read -r -a target <<<"$t"
  if "$clang" --target="${target[0]}" "${target[@]:1}" -std=gnu++20 -O3 -ffp-contract=fast -Wall -Wextra \
    -Wpedantic -Werror -I"$src/math" -c "$src/math/__cosdf.cpp" -o /dev/null; then
    echo "compiles: $t"
  else
    echo "FAIL: $clang --target=$t"
    failed=1
  fi
done
exit $failed
