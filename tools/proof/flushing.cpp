#include "flushing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include <mpfr.h>

#include "mpfr_number.h"
#include "mpfr_oracle.h"
#include "mpfr_rounding.h"
#include "text_format.h"

namespace cosdf::proof {
namespace {

using oracle::Mode;

constexpr double binary64_min_normal = 0x1p-1022;
constexpr float binary32_min_normal = 0x1p-126f;

// Whether the exact a op b ('=' for a alone) is tiny for a format of
// precision bits whose smallest normal is min_normal, and its sign.  Judged
// on the exact value rounded with MPFR's widest exponent range, which is the
// rounding "with an unbounded exponent" of tininess after rounding; toward
// zero, that rounding lies below the smallest normal exactly when the exact
// value does, which is tininess before rounding.
struct Tiny {
  bool tiny, negative;
};

Tiny judge(char op, double a, double b, mpfr_prec_t bits, double min_normal, Mode m, Tininess t) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  const mpfr_rnd_t rnd = t == Tininess::after_rounding ? oracle::mpfr_direction(m) : MPFR_RNDZ;
  const oracle::MpfrNumber va(53, a), vb(53, b), normal(53, min_normal);
  oracle::MpfrNumber r(bits);
  if (op == '+')
    mpfr_add(r.get(), va.get(), vb.get(), rnd);
  else if (op == '*')
    mpfr_mul(r.get(), va.get(), vb.get(), rnd);
  else
    mpfr_set(r.get(), va.get(), rnd);
  const Tiny result{!mpfr_zero_p(r.get()) && mpfr_cmpabs(r.get(), normal.get()) < 0,
                    mpfr_signbit(r.get()) != 0};
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return result;
}

double operand(double a, const Environment& e) {
  return e.zero_operands && std::fpclassify(a) == FP_SUBNORMAL ? std::copysign(0.0, a) : a;
}

struct Interval {
  double lo, hi;
  bool nan = false; // some value of the range may be NaN
};

// A flushed step over a box of operands: every value lies between the
// corner values, since the step is nondecreasing in each operand of a sum and
// in each operand of a product once the other's sign is fixed.
Interval operate(char op, const Interval& a, const Interval& b, Mode m, const Environment& e) {
  if (a.nan || b.nan) return {NAN, NAN, true};
  Interval r;
  if (op == '+') {
    r = {flushed_step('+', a.lo, b.lo, m, e), flushed_step('+', a.hi, b.hi, m, e)};
  } else {
    const double c[] = {flushed_step('*', a.lo, b.lo, m, e), flushed_step('*', a.lo, b.hi, m, e),
                        flushed_step('*', a.hi, b.lo, m, e), flushed_step('*', a.hi, b.hi, m, e)};
    r = {*std::min_element(std::begin(c), std::end(c)), *std::max_element(std::begin(c), std::end(c))};
    for (const double d : c) r.nan |= std::isnan(d);
  }
  r.nan |= std::isnan(r.lo) || std::isnan(r.hi);
  return r;
}

// Whether no exact value of a step over the box is tiny, in any of the
// environments.  A rounded bound beyond the smallest normal by an ulp or more
// has an exact value beyond it in every direction.  A NaN in a wide interval
// hides its other values, and a zero may be a tiny value rounded, unless an
// operand is zero throughout; so those are decided on a single x2, where the
// exact value is at hand.
bool clear(const Interval& r, double min_normal) {
  return !r.nan && (r.lo > min_normal || r.hi < -min_normal);
}
bool zero(const Interval& r) { return !r.nan && r.lo == 0 && r.hi == 0; }

bool clear_step(char op, const Interval& a, const Interval& b, const Interval& r, bool single, Mode m) {
  if (clear(r, binary64_min_normal)) return true;
  if (zero(r) && (op == '*' ? zero(a) || zero(b) : zero(a) && zero(b))) return true;
  if (!single) return false;
  if (r.nan) return true;
  return !judge(op, a.lo, b.lo, 53, binary64_min_normal, m, Tininess::before_rounding).tiny;
}

struct Enclosure {
  float lo, hi;
  bool nan;
  bool clear; // no step tiny (for the IEEE evaluation)
};

// The binary32 results for every x2 in [x2_lo, x2_hi], by the program after
// its first operation (x2 = x * x), in environment e.
Enclosure enclose(const Variant& v, double x2_lo, double x2_hi, Mode m, const Environment& e) {
  const auto& ops = program(v.order);
  const bool single = std::bit_cast<std::uint64_t>(x2_lo) == std::bit_cast<std::uint64_t>(x2_hi);
  std::map<std::string, Interval> values{{"x2", {x2_lo, x2_hi}}, {"1", {1, 1}}};
  for (int p = 2; p <= 8; p += 2) {
    const double k = v.coefficients.k(p);
    values["K" + std::to_string(p)] = {k, k};
  }
  // x2 itself (x is normal, so a zero x2 is a tiny square rounded).
  bool all_clear = clear(values.at("x2"), binary64_min_normal) || (single && std::isnan(x2_lo));
  for (std::size_t i = 1; i < ops.size(); ++i) {
    const auto a = values.find(ops[i].a), b = values.find(ops[i].b);
    if (a == values.end() || b == values.end())
      throw std::logic_error("operand before its operation: " + ops[i].dst);
    const Interval r = operate(ops[i].op, a->second, b->second, m, e);
    all_clear = all_clear && clear_step(ops[i].op, a->second, b->second, r, single, m);
    values[ops[i].dst] = r;
  }
  const Interval& sum = values.at("sum");
  if (sum.nan) return {NAN, NAN, true, all_clear};
  // The conversion's operand is sum, exactly.
  all_clear = all_clear && (clear(sum, binary32_min_normal) ||
                            (single && (sum.lo == 0 || std::fabs(sum.lo) >= binary32_min_normal)));
  return {flushed_binary32(sum.lo, m, e), flushed_binary32(sum.hi, m, e), false, all_clear};
}

// A NaN claim holds only where the range is one x2, whose every value is
// then the NaN: a wider range that may hold NaN may hold numbers too.
bool gives(const Enclosure& e, std::uint32_t want, bool single) {
  if (want == 0x7FC00000) return e.nan && single;
  return !e.nan && std::bit_cast<std::uint32_t>(e.lo) == want && std::bit_cast<std::uint32_t>(e.hi) == want;
}

// The bisection over x2 (thresholds.h) with the square taken in e, where a
// flushed square is never tiny.
template <class Holds, class Refuted>
ClaimResult bisect(const Claim& c, const Environment& e, Holds holds, Refuted refuted) {
  const double x_first = std::bit_cast<double>(c.x_first), x_last = std::bit_cast<double>(c.x_last);
  return bisect_x2(
      c, flushed_step('*', x_first, x_first, c.mode, e), flushed_step('*', x_last, x_last, c.mode, e), holds,
      [&](double x2) { return !(e.flush_results && std::fpclassify(x2) == FP_SUBNORMAL); }, refuted);
}

} // namespace

std::string Environment::describe() const {
  if (!flush_results && !zero_operands) return "IEEE";
  std::string s = flush_results && zero_operands ? "FTZ and DAZ" : flush_results ? "FTZ" : "DAZ";
  if (flush_results)
    s += tininess == Tininess::after_rounding ? ", tiny after rounding" : ", tiny before rounding";
  return s;
}

std::vector<Environment> flushing_environments() {
  const Tininess after = Tininess::after_rounding, before = Tininess::before_rounding;
  return {{false, false, after}, {true, false, after}, {true, false, before},
          {false, true, after},  {true, true, after},  {true, true, before}};
}

double flushed_step(char op, double a, double b, Mode m, const Environment& e) {
  a = operand(a, e);
  b = operand(b, e);
  if (e.flush_results && std::isfinite(a) && std::isfinite(b)) {
    const Tiny t = judge(op, a, b, 53, binary64_min_normal, m, e.tininess);
    if (t.tiny) return t.negative ? -0.0 : 0.0;
  }
  return op == '+' ? oracle::binary64_add(a, b, m) : oracle::binary64_mul(a, b, m);
}

float flushed_binary32(double sum, Mode m, const Environment& e) {
  sum = operand(sum, e);
  if (e.flush_results && std::isfinite(sum)) {
    const Tiny t = judge('=', sum, 0, 24, binary32_min_normal, m, e.tininess);
    if (t.tiny) return t.negative ? -0.0f : 0.0f;
  }
  return oracle::binary32_round(sum, m);
}

float flushed_cosdf(const Variant& v, double x, Mode m, const Environment& e) {
  check_squares_first(v);
  const double x2 = flushed_step('*', x, x, m, e);
  return enclose(v, x2, x2, m, e).lo;
}

std::vector<Claim> no_tiny_step_claims() {
  constexpr std::uint64_t inf = 0x7FF0000000000000, nan = 0x7FF8000000000000;
  std::vector<Claim> claims;
  for (const Mode m : oracle::all_modes) {
    // x^6 times the tail, the smallest step, is tiny below these.
    const bool nearer = m == Mode::nearest || m == Mode::upward;
    const std::uint64_t first = nearer ? 0x35630288C0D8FEE9 : 0x35630288C0D8FEEA;
    claims.push_back(
        {(nearer ? "|x| >= 0x35630288C0D8FEE9" : "|x| >= 0x35630288C0D8FEEA"), m, first, inf, 0});
    claims.push_back({"x = NaN", m, nan, nan, 0});
  }
  return claims;
}

std::vector<FlushedClaim> flushed_result_claims() {
  const std::vector<Environment> all = flushing_environments();
  EnvironmentSet any{"in all 6", all}, flushed{"flushed (5)", {all.begin() + 1, all.end()}};
  EnvironmentSet ftz{"with FTZ (4)", {}}, daz{"DAZ alone", {{false, true}}},
      ieee_or_daz{"IEEE, DAZ", {{}, {false, true}}}, ieee{"IEEE", {{}}};
  for (const Environment& e : all)
    if (e.flush_results) ftz.environments.push_back(e);
  const Mode n = Mode::nearest, u = Mode::upward, d = Mode::downward, z = Mode::towardzero;
  return {
      // Below the range where no step is tiny: the same result with and
      // without flushing down to each direction's threshold...
      {{"|x| <= 0x35630288C0D8FEE8", n, 0, 0x35630288C0D8FEE8, 0x3F800000}, any},
      {{"|x| in [0x30090A968E2FE4F4, 0x35630288C0D8FEE8]", u, 0x30090A968E2FE4F4, 0x35630288C0D8FEE8,
        0x3F800001},
       any},
      {{"|x| in [0x2006A09E678A63B3, 0x35630288C0D8FEE9]", d, 0x2006A09E678A63B3, 0x35630288C0D8FEE9,
        0x3F7FFFFF},
       any},
      {{"|x| = 0x2006A09E678A63B2", d, 0x2006A09E678A63B2, 0x2006A09E678A63B2, 0x3F7FFFFF}, ieee_or_daz},
      {{"|x| in [0x2006A09E678A63B3, 0x35630288C0D8FEE9]", z, 0x2006A09E678A63B3, 0x35630288C0D8FEE9,
        0x3F7FFFFF},
       any},
      // ...and 0x3F800000 flushed below it, where the IEEE result is
      // 0x3F800001 upward (x other than 0; thresholds.cpp proves it) and
      // 0x3F7FFFFF downward and toward zero down to where x * x and K2 * x2
      // round to zero, so that flushing changes exactly the results between.
      {{"|x| <= 0x30090A968E2FE4F3", u, 0, 0x30090A968E2FE4F3, 0x3F800000}, flushed},
      {{"|x| <= 0x2006A09E678A63B2", d, 0, 0x2006A09E678A63B2, 0x3F800000}, ftz},
      {{"|x| <= 0x2006A09E678A63B1", d, 0, 0x2006A09E678A63B1, 0x3F800000}, daz},
      {{"|x| in [0x1E60000000000000, 0x2006A09E678A63B2]", d, 0x1E60000000000000, 0x2006A09E678A63B2,
        0x3F7FFFFF},
       ieee},
      {{"|x| <= 0x1E5FFFFFFFFFFFFF", d, 0, 0x1E5FFFFFFFFFFFFF, 0x3F800000}, ieee},
      {{"|x| <= 0x2006A09E678A63B2", z, 0, 0x2006A09E678A63B2, 0x3F800000}, flushed},
      {{"|x| in [0x1E6BB67AE8584CAB, 0x2006A09E678A63B2]", z, 0x1E6BB67AE8584CAB, 0x2006A09E678A63B2,
        0x3F7FFFFF},
       ieee},
      {{"|x| <= 0x1E6BB67AE8584CAA", z, 0, 0x1E6BB67AE8584CAA, 0x3F800000}, ieee},
  };
}

ClaimResult prove_no_tiny_step(const Variant& v, const Claim& c) {
  check_squares_first(v);
  if (std::bit_cast<double>(c.x_first) < binary64_min_normal)
    return {false, 0, "the range starts below the smallest normal, where x itself is not clear"};
  const Environment ieee{};
  return bisect(
      c, ieee, [&](double lo, double hi) { return enclose(v, lo, hi, c.mode, ieee).clear; },
      [](double) { return std::string("meets a tiny value"); });
}

ClaimResult prove_in(const Variant& v, const Claim& c, const Environment& e) {
  check_squares_first(v);
  return bisect(
      c, e, [&](double lo, double hi) { return gives(enclose(v, lo, hi, c.mode, e), c.want, lo == hi); },
      [&](double x2) {
        const Enclosure r = enclose(v, x2, x2, c.mode, e);
        return "gives " + (r.nan ? std::string("NaN") : tools::hex32(std::bit_cast<std::uint32_t>(r.lo))) +
               " (" + e.describe() + ")";
      });
}

} // namespace cosdf::proof
