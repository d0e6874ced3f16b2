#include "judge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <mpfr.h>
#include <sleef.h>

#include "accuracy.h"
#include "mpfr_number.h"
#include "reference_cos.h"
#include "rounding.h"
#include "vector_clone.h"

namespace cosdf::report {

#if defined(__x86_64__)
void reference_cos_avx2(const double* x, double* c, std::size_t n);
#endif

namespace {

// Below this magnitude the series decides (most binary32 arguments lie there).
constexpr double series_limit = 0x1p-12;

COSDF_VECTOR_CLONES std::size_t count_beyond_series(const double* x, std::size_t n) {
  std::size_t beyond = 0;
  for (std::size_t k = 0; k < n; ++k) beyond += !(std::fabs(x[k]) < series_limit);
  return beyond;
}

// cos x = 1 - t/2 + t^2/24 - ... for t = x^2 <= 2^-24, with t split exactly
// into t_hi + t_lo (a fused multiply-add) and 1 - t_hi/2 split exactly
// (Fast2Sum, 1 >= t_hi/2): only the final addition rounds at binary64's
// resolution, the rest lies 2^-50 below it, and the dropped t^3/720 is below
// 2^-81.  So c is within 0.5 + 2^-28 binary64 ulp of cos x.
COSDF_VECTOR_CLONES void series_cos(const double* x, double* c, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const double t_hi = x[k] * x[k], t_lo = std::fma(x[k], x[k], -t_hi);
    const double half = 0.5 * t_hi, h = 1.0 - half, e = (1.0 - h) - half;
    c[k] = h + ((e - 0.5 * t_lo) + t_hi * t_hi / 24);
  }
}

} // namespace

void reference_cos(const double* x, double* c, std::size_t n) {
  if (count_beyond_series(x, n) == 0) return series_cos(x, c, n);
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) return reference_cos_avx2(x, c, n);
#endif
  for (std::size_t k = 0; k < n; ++k) c[k] = Sleef_cos_u10(x[k]);
}

namespace {

constexpr std::size_t block = 1024;
constexpr std::size_t edges_below_half = static_cast<std::size_t>(
    std::find(histogram_edges.begin(), histogram_edges.end(), 0.5) - histogram_edges.begin());

// cos x rounded to nearest binary64, from MPFR.
double cos_binary64(double x) {
  const oracle::MpfrNumber v(53, x);
  oracle::MpfrNumber c(53);
  mpfr_cos(c.get(), v.get(), MPFR_RNDN);
  return mpfr_get_d(c.get(), MPFR_RNDN);
}

// cos x on |x| <= pi/4 lies in [0.7, 1], whose binary32 ulp is 2^-24 below 1
// (and 2^-23 at 1, which only x = 0 reaches exactly).
double ulps_per_unit(double x) { return x == 0 ? 0x1p23 : 0x1p24; }

// The first pass: everything from the reference cosine c, and where MPFR
// must decide instead (bit 0: the rounding, bit 1: the error's last
// digits).  Selects on binary64 values only, so that it vectorises.
// Returns whether any needs MPFR (most blocks have none).
COSDF_VECTOR_CLONES bool first_pass(const double* x, const float* r, const double* c, std::size_t n,
                                    double* errors, bool* correctly_rounded, unsigned char* refine) {
  unsigned any = 0;
  constexpr std::uint64_t exponent_bits = 0x7FF0000000000000, fraction_bits = 0x000FFFFFFFFFFFFF;
  for (std::size_t k = 0; k < n; ++k) {
    const double ck = c[k];
    // The binary32 value nearest to c, and the midpoint between it and its
    // neighbour on c's side (half an ulp less below a power of two).
    const double nearest = static_cast<double>(static_cast<float>(ck));
    const std::uint64_t nb = std::bit_cast<std::uint64_t>(nearest);
    const double ulp_above = std::bit_cast<double>(nb & exponent_bits) * 0x1p-23;
    const double ulp_below = ulp_above * ((nb & fraction_bits) == 0 ? 0.5 : 1.0);
    const double above = nearest + ulp_above * 0.5, below = nearest - ulp_below * 0.5;
    const double midpoint = ck >= nearest ? above : below;
    const double ulp = std::bit_cast<double>(std::bit_cast<std::uint64_t>(ck) + 1) - ck;
    const bool rounding_open = std::fabs(ck - midpoint) <= 4 * ulp;
    const double scale = ulps_per_unit(x[k]);
    const double e = (static_cast<double>(r[k]) - ck) * scale;
    const double m = std::fabs(e), margin = 4 * ulp * scale;
    // From 1/2 on every error is refined, so only the edges below matter.
    bool digits_open = m >= 0.5 - margin;
#pragma GCC unroll 16
    for (std::size_t i = 0; i < edges_below_half; ++i)
      digits_open |= std::fabs(m - histogram_edges[i]) <= margin;
    errors[k] = e;
    correctly_rounded[k] = static_cast<double>(r[k]) == nearest;
    refine[k] = static_cast<unsigned char>(rounding_open | (digits_open << 1));
    any |= refine[k];
  }
  return any != 0;
}

} // namespace

void judge(const double* x, const float* r, std::size_t n, double* errors, bool* correctly_rounded) {
  for (std::size_t first = 0; first < n; first += block) {
    const std::size_t m = std::min(block, n - first);
    double c[block];
    unsigned char refine[block];
    reference_cos(x + first, c, m);
    if (!first_pass(x + first, r + first, c, m, errors + first, correctly_rounded + first, refine)) continue;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t i = first + k;
      if (refine[k] & 1) {
        errors[i] = oracle::ulp_error(r[i], x[i]);
        correctly_rounded[i] =
            std::bit_cast<std::uint32_t>(r[i]) ==
            std::bit_cast<std::uint32_t>(oracle::correctly_rounded_cos(x[i], oracle::Mode::nearest));
      } else if (refine[k] & 2) {
        errors[i] = (static_cast<double>(r[i]) - cos_binary64(x[i])) * ulps_per_unit(x[i]);
      }
    }
  }
}

} // namespace cosdf::report
