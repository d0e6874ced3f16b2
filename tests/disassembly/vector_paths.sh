#!/usr/bin/env bash
# The kernel's machine code on x86-64, read back from the object: no fused
# multiply-add anywhere in it, under GCC and every Clang Debian 12 has, with
# ordinary flags and with hostile ones (-march=native on a processor with
# FMA, -ffast-math, contraction asked for outright), since only the barriers
# keep the steps apart once AVX-512F, which implies FMA, is enabled.  Above
# -O0 the AVX-512 path must also be there in 512-bit registers (so that the
# first check is not passed by a build without it), hold everything in
# registers (no zmm access to the stack, that is, no spill), and leave the
# upper state clean (vzeroupper) on every return after a vector instruction.
# With "control" it reads a copy of the kernel without its barriers, in
# which the compilers fuse, and must fail.
#
#   vector_paths.sh SOURCE_DIR WORK_DIR [control]
set -euo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
kernel=$src/math/__cosdf.cpp
if [ "${3:-}" = control ]; then
  sed -e '/__asm__("" :/d' "$kernel" >"$work/__cosdf.cpp"
  kernel=$work/__cosdf.cpp
fi

compilers=(g++)
for v in 13 14 15 16; do
  if command -v "clang++-$v" >/dev/null; then compilers+=("clang++-$v"); fi
done
flag_sets=("-std=c++20 -O0" "-std=c++20 -O2" "-std=gnu++20 -O3 -march=native -ffast-math"
  "-std=gnu++20 -O3 -mavx512f -mfma -ffp-contract=fast")
path=__cosdf_batch_avx512
failed=0
for cxx in "${compilers[@]}"; do
  for f in "${flag_sets[@]}"; do
    read -r -a flags <<<"$f"
    name=$(tr -c 'a-zA-Z0-9+=\n' _ <<<"$cxx $f")
    "$cxx" "${flags[@]}" -I"$src/math" -c "$kernel" -o "$work/$name.o"
    objdump -d --no-show-raw-insn "$work/$name.o" >"$work/$name.s"
    problems=()
    fused=$(grep -cE '\bv(fn?m(add|sub)|fmaddsub|fmsubadd)[0-9]' "$work/$name.s" || true)
    [ "$fused" = 0 ] || problems+=("$fused fused multiply-add instructions")
    if [ "${flags[1]}" != -O0 ]; then
      sed -n "/<$path>:/,/^\$/p" "$work/$name.s" >"$work/$name.path.s"
      grep -qE 'vmulpd +%zmm' "$work/$name.path.s" || problems+=("no 512-bit multiplication in $path")
      spills=$(grep -E '%zmm' "$work/$name.path.s" | grep -cE '\(%r[sb]p\)' || true)
      [ "$spills" = 0 ] || problems+=("$spills zmm accesses to the stack in $path")
      # Straight-line order: a return reached after a vector instruction with
      # no vzeroupper between them.  A jump ends the straight line.
      dirty=$(awk '/%[yz]mm/ { dirty = 1 } /vzeroupper/ { dirty = 0 }
                   /\tret/ { if (dirty) n++; dirty = 0 } /\tjmp/ { dirty = 0 }
                   END { print n + 0 }' "$work/$name.path.s")
      [ "$dirty" = 0 ] || problems+=("$dirty returns without vzeroupper in $path")
    fi
    if [ ${#problems[@]} = 0 ]; then
      echo "ok: $cxx $f"
    else
      echo "FAIL: $cxx $f: $(printf '%s; ' "${problems[@]}")"
      failed=1
    fi
  done
done
exit $failed
