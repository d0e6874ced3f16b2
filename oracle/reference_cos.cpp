#include "reference_cos.h"

#include <cmath>

#include <mpfr.h>

#include "coefficients.h"
#include "mpfr_number.h"
#include "mpfr_rounding.h"

namespace cosdf::oracle {
namespace {

// Enough bits that cos x - P(x) (about 2^-34 against terms of order 1) and a
// result's error keep every binary64 digit.
constexpr mpfr_prec_t working_bits = 192;

class Real : public MpfrNumber {
public:
  Real() : MpfrNumber(working_bits) {}
  explicit Real(double d) : MpfrNumber(working_bits, d) {}
};

} // namespace

float correctly_rounded_cos(double x, Mode m) {
  // Rounded straight from the exact cosine: MPFR's cos is correctly rounded
  // at any precision, and cos x on the kernel's domain is far from binary32's
  // exponent limits.
  Real vx(x);
  MpfrNumber c(24);
  mpfr_cos(c.get(), vx.get(), mpfr_direction(m));
  return mpfr_get_flt(c.get(), MPFR_RNDN);
}

double ulp_error(float r, double x) {
  Real vx(x), c, diff;
  mpfr_cos(c.get(), vx.get(), MPFR_RNDN);
  mpfr_sub_d(diff.get(), c.get(), static_cast<double>(r), MPFR_RNDN);
  mpfr_neg(diff.get(), diff.get(), MPFR_RNDN);
  // cos x in [2^(e-1), 2^e) has binary32 ulp 2^(e-24).
  const long e = mpfr_get_exp(c.get());
  return mpfr_get_d(diff.get(), MPFR_RNDN) * std::ldexp(1.0, static_cast<int>(24 - e));
}

double polynomial_error(double x) {
  Real vx(x), x2, p, c;
  mpfr_sqr(x2.get(), vx.get(), MPFR_RNDN);
  // Horner on exact reals: the grouping no longer matters.
  mpfr_set_d(p.get(), K8, MPFR_RNDN);
  for (double k : {K6, K4, K2, 1.0}) {
    mpfr_mul(p.get(), p.get(), x2.get(), MPFR_RNDN);
    mpfr_add_d(p.get(), p.get(), k, MPFR_RNDN);
  }
  mpfr_cos(c.get(), vx.get(), MPFR_RNDN);
  mpfr_sub(c.get(), c.get(), p.get(), MPFR_RNDN);
  return mpfr_get_d(c.get(), MPFR_RNDN);
}

} // namespace cosdf::oracle
