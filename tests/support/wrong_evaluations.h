// The wrong evaluations that the discriminating data's last column names
// (fma:S, horner, powers, ...), each spelled as the MPFR oracle's single
// binary64 operations, and long double as MPFR at x87's 64 bits.  The search
// that wrote the data ran them on the processor; these models share nothing
// with it, so what the data says each argument exposes is checked
// independently.
#ifndef COSDF_TESTS_WRONG_EVALUATIONS_H
#define COSDF_TESTS_WRONG_EVALUATIONS_H

#include <functional>
#include <string>
#include <vector>

#include <mpfr.h>

#include "coefficients.h"
#include "mpfr_number.h"
#include "mpfr_oracle.h"
#include "mpfr_rounding.h"

namespace cosdf::test {

struct WrongEvaluation {
  std::string name; // as in the data
  std::function<float(double, oracle::Mode)> eval;
};

namespace wrong_detail {

using oracle::K2;
using oracle::K4;
using oracle::K6;
using oracle::K8;

// Binary64 steps in one direction.
struct Steps {
  oracle::Mode m;
  double add(double a, double b) const { return oracle::binary64_add(a, b, m); }
  double mul(double a, double b) const { return oracle::binary64_mul(a, b, m); }
  // a*b + c, fused or as two steps.
  double madd(double a, double b, double c, bool fused) const {
    return fused ? oracle::binary64_fma(a, b, c, m) : add(mul(a, b), c);
  }
  float result(double sum) const { return oracle::binary32_round(sum, m); }
};

// Fused at the sites in mask (bit 0: 3a = 1 + K2*x2, 1: 3b = + K4*x4,
// 2: 4 = K6 + K8*x2, 3: 7 = low + x6*tail), the order otherwise fixed.
inline float fused(double x, oracle::Mode m, unsigned mask) {
  const Steps s{m};
  const double x2 = s.mul(x, x), x4 = s.mul(x2, x2);
  const double low = s.madd(K4, x4, s.madd(K2, x2, 1.0, mask & 1u), mask & 2u);
  const double tail = s.madd(K8, x2, K6, mask & 4u);
  return s.result(s.madd(s.mul(x2, x4), tail, low, mask & 8u));
}

inline std::string fused_name(unsigned mask) {
  static constexpr const char* sites[] = {"3a", "3b", "4", "7"};
  std::string name = "fma:";
  for (unsigned i = 0; i < 4; ++i)
    if (mask & (1u << i)) name += std::string(name.size() > 4 ? "+" : "") + sites[i];
  return name;
}

// Every step at 64 bits with an unbounded exponent, as x87 extended
// precision is for these arguments (|x| < 2^512 keeps x^8 far inside its
// range), then one rounding to binary32.
inline float long_double(double x, oracle::Mode m) {
  const mpfr_rnd_t r = oracle::mpfr_direction(m);
  oracle::MpfrNumber lx(64, x), x2(64), x4(64), t(64), low(64), tail(64), high(64);
  mpfr_mul(x2.get(), lx.get(), lx.get(), r);
  mpfr_mul(x4.get(), x2.get(), x2.get(), r);
  mpfr_mul_d(t.get(), x2.get(), K2, r);
  mpfr_add_ui(low.get(), t.get(), 1, r);
  mpfr_mul_d(t.get(), x4.get(), K4, r);
  mpfr_add(low.get(), low.get(), t.get(), r);
  mpfr_mul_d(t.get(), x2.get(), K8, r);
  mpfr_add_d(tail.get(), t.get(), K6, r);
  mpfr_mul(high.get(), x2.get(), x4.get(), r);
  mpfr_mul(high.get(), high.get(), tail.get(), r);
  mpfr_add(t.get(), low.get(), high.get(), r);
  return mpfr_get_flt(t.get(), r);
}

} // namespace wrong_detail

inline std::vector<WrongEvaluation> wrong_evaluations() {
  using namespace wrong_detail;
  using oracle::Mode;
  std::vector<WrongEvaluation> all;
  for (unsigned mask = 1; mask < 16; ++mask)
    all.push_back({fused_name(mask), [mask](double x, Mode m) { return fused(x, m, mask); }});
  all.push_back({"horner", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x);
                   double p = s.add(K6, s.mul(x2, K8));
                   p = s.add(K4, s.mul(x2, p));
                   p = s.add(K2, s.mul(x2, p));
                   return s.result(s.add(1.0, s.mul(x2, p)));
                 }});
  all.push_back({"horner-fma", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x);
                   double p = s.madd(x2, K8, K6, true);
                   p = s.madd(x2, p, K4, true);
                   p = s.madd(x2, p, K2, true);
                   return s.result(s.madd(x2, p, 1.0, true));
                 }});
  all.push_back({"powers", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x), x4 = s.mul(x2, x2), x6 = s.mul(x2, x4), x8 = s.mul(x4, x4);
                   const double low = s.add(s.add(1.0, s.mul(K2, x2)), s.mul(K4, x4));
                   return s.result(s.add(s.add(low, s.mul(K6, x6)), s.mul(K8, x8)));
                 }});
  all.push_back({"low-inner", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x), x4 = s.mul(x2, x2), x6 = s.mul(x2, x4);
                   const double low = s.add(1.0, s.add(s.mul(K2, x2), s.mul(K4, x4)));
                   return s.result(s.add(low, s.mul(x6, s.add(K6, s.mul(K8, x2)))));
                 }});
  all.push_back({"small-first", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x), x4 = s.mul(x2, x2), x6 = s.mul(x2, x4);
                   const double high = s.mul(x6, s.add(K6, s.mul(K8, x2)));
                   return s.result(s.add(1.0, s.add(s.mul(K2, x2), s.add(s.mul(K4, x4), high))));
                 }});
  all.push_back({"tail-expanded", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x), x4 = s.mul(x2, x2), x6 = s.mul(x2, x4);
                   const double low = s.add(s.add(1.0, s.mul(K2, x2)), s.mul(K4, x4));
                   return s.result(s.add(low, s.add(s.mul(K6, x6), s.mul(K8, s.mul(x6, x2)))));
                 }});
  all.push_back({"estrin", [](double x, Mode m) {
                   const Steps s{m};
                   const double x2 = s.mul(x, x), x4 = s.mul(x2, x2), x8 = s.mul(x4, x4);
                   const double low = s.add(s.add(1.0, s.mul(K2, x2)), s.mul(x4, s.add(K4, s.mul(K6, x2))));
                   return s.result(s.add(low, s.mul(K8, x8)));
                 }});
  all.push_back({"long-double", long_double});
  return all;
}

} // namespace cosdf::test

#endif
