// What the wrong kernels' replacement texts (faults.cmake) call and the
// kernel itself does not have: a fused evaluation, and <cfenv>.  Included
// at the top of each variant of math/__cosdf.cpp, so it sees none of the
// kernel's names: the coefficients come in as arguments, and the powers
// as any struct with x2 and x4 (the kernel's Powers).
#ifndef COSDF_VARIANT_SUPPORT_H
#define COSDF_VARIANT_SUPPORT_H

#include <cfenv>
#include <cstddef>
#include <type_traits>

// a*b + c in one rounding, lane by lane for vectors.  Always inlined, so
// that 256-bit vectors never cross a call and GCC's note about their ABI
// does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
template <class V> [[gnu::always_inline]] inline V cosdf_fma(const V& a, const V& b, const V& c) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    return __builtin_fma(a, b, c);
  } else {
    V r = c;
    for (std::size_t i = 0; i < sizeof(V) / sizeof(double); ++i) r[i] = __builtin_fma(a[i], b[i], c[i]);
    return r;
  }
}

// Steps 3 to 7 as a contracting compiler on an FMA target may build them:
// 1 + K2*x2 and low + high each in one rounding, the rest as the kernel
// does it.
template <class P>
[[gnu::always_inline]] inline auto cosdf_fused(const P& p, double k2, double k4, double k6,
                                               double k8) noexcept {
  using V = decltype(p.x2);
  const V zero{};
  const V low = cosdf_fma(zero + k2, p.x2, zero + 1.0) + (zero + k4) * p.x4;
  const V tail = (zero + k6) + (zero + k8) * p.x2;
  return cosdf_fma(p.x2 * p.x4, tail, low);
}

#endif
