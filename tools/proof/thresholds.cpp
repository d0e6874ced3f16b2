#include "thresholds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include "mpfr_oracle.h"
#include "text_format.h"

namespace cosdf::proof {
namespace {

using oracle::Mode;

constexpr std::uint64_t nan_bits = 0x7FF8000000000000, inf_bits = 0x7FF0000000000000;
constexpr std::uint32_t binary32_nan = 0x7FC00000;

struct Interval {
  double lo, hi;
  bool nan = false;      // some value of the range may be NaN
  bool only_nan = false; // every value of the range is NaN
};

// A NaN claim needs only_nan: a range that may hold NaN may hold numbers
// too (2^511 <= |x| <= 2^512 gives +inf below 2^512 and NaN at it).  The
// corners of a box say nothing about its inside, so only an operation on
// two single values, or on an operand that is NaN throughout, is known to
// give NaN throughout.
Interval operate(char op, const Interval& a, const Interval& b, Mode m) {
  if (a.only_nan || b.only_nan) return {NAN, NAN, true, true};
  if (a.nan || b.nan) return {NAN, NAN, true, false};
  Interval r;
  if (op == '+') {
    r = {oracle::binary64_add(a.lo, b.lo, m), oracle::binary64_add(a.hi, b.hi, m)};
  } else {
    const double c[] = {oracle::binary64_mul(a.lo, b.lo, m), oracle::binary64_mul(a.lo, b.hi, m),
                        oracle::binary64_mul(a.hi, b.lo, m), oracle::binary64_mul(a.hi, b.hi, m)};
    r = {*std::min_element(std::begin(c), std::end(c)), *std::max_element(std::begin(c), std::end(c))};
    for (const double d : c) r.nan |= std::isnan(d);
  }
  r.nan |= std::isnan(r.lo) || std::isnan(r.hi);
  r.only_nan = r.nan && a.lo == a.hi && b.lo == b.hi;
  return r;
}

struct Enclosure {
  float lo, hi;
  bool nan, only_nan;
};

// The binary32 results for every x2 in [x2_lo, x2_hi], by the program after
// its first operation (x2 = x * x).
Enclosure enclose(const Variant& v, double x2_lo, double x2_hi, Mode m) {
  const auto& ops = program(v.order);
  const bool nan_lo = std::isnan(x2_lo), nan_hi = std::isnan(x2_hi);
  std::map<std::string, Interval> values{{"x2", {x2_lo, x2_hi, nan_lo || nan_hi, nan_lo && nan_hi}},
                                         {"1", {1, 1}}};
  for (int p = 2; p <= 8; p += 2) {
    const double k = v.coefficients.k(p);
    values["K" + std::to_string(p)] = {k, k};
  }
  for (std::size_t i = 1; i < ops.size(); ++i) {
    const auto a = values.find(ops[i].a), b = values.find(ops[i].b);
    if (a == values.end() || b == values.end())
      throw std::logic_error("operand before its operation: " + ops[i].dst);
    values[ops[i].dst] = operate(ops[i].op, a->second, b->second, m);
  }
  const Interval& sum = values.at("sum");
  if (sum.nan) return {NAN, NAN, true, sum.only_nan};
  return {oracle::binary32_round(sum.lo, m), oracle::binary32_round(sum.hi, m), false, false};
}

bool gives(const Enclosure& e, std::uint32_t want) {
  if (want == binary32_nan) return e.only_nan;
  return !e.nan && std::bit_cast<std::uint32_t>(e.lo) == want && std::bit_cast<std::uint32_t>(e.hi) == want;
}

using tools::hex32;
using tools::hex64;

} // namespace

// An argument in [x_first, x_last] whose square rounds to x2.  For a normal
// x2, R(x*x) = x2 needs |x*x - x2| <= ulp(x2), so x lies within an ulp of the
// exact square root and within two of the rounded one: the search next to
// sqrt(x2) is complete.  A zero, subnormal or infinite x2 counts as reached
// (the refutation then names x2 itself).
std::optional<double> argument_for(double x2, double x_first, double x_last, Mode m) {
  if (!std::isnormal(x2)) return std::clamp(std::sqrt(x2), x_first, x_last);
  const std::uint64_t root = std::bit_cast<std::uint64_t>(std::sqrt(x2));
  for (std::uint64_t b = root - 4; b <= root + 4; ++b) {
    const double x = std::bit_cast<double>(b);
    if (x >= x_first && x <= x_last && oracle::binary64_mul(x, x, m) == x2) return x;
  }
  return std::nullopt;
}

std::vector<Claim> stated_thresholds() {
  const Mode n = Mode::nearest;
  return {
      {"|x| <= 0x3F300000017CE85F", n, 0, 0x3F300000017CE85F, 0x3F800000},
      {"|x| = 0x3F300000017CE860", n, 0x3F300000017CE860, 0x3F300000017CE860, 0x3F7FFFFF},
      {"|x| = 0x410E2D8401CF2F5F", n, 0x410E2D8401CF2F5F, 0x410E2D8401CF2F5F, 0x7F7FFFFF},
      {"0x410E2D8401CF2F60 <= |x| < 2^512", n, 0x410E2D8401CF2F60, 0x5FEFFFFFFFFFFFFF, 0x7F800000},
      {"finite |x| >= 2^512", n, 0x5FF0000000000000, 0x7FEFFFFFFFFFFFFF, binary32_nan},
      {"|x| = inf", n, inf_bits, inf_bits, binary32_nan},
      {"x = NaN", n, nan_bits, nan_bits, binary32_nan},
  };
}

std::vector<Claim> directed_thresholds() {
  return {
      {"0 < |x| <= 0x3E50000000BCE85F", Mode::upward, 1, 0x3E50000000BCE85F, 0x3F800001},
      {"|x| = 0x3E50000000BCE860", Mode::upward, 0x3E50000000BCE860, 0x3E50000000BCE860, 0x3F800000},
      {"finite |x| >= 2^512", Mode::downward, 0x5FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7F7FFFFF},
      {"finite |x| >= 2^512", Mode::towardzero, 0x5FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7F7FFFFF},
  };
}

void check_squares_first(const Variant& v) {
  const auto& ops = program(v.order);
  if (ops.empty() || ops[0].dst != "x2" || ops[0].a != "x" || ops[0].b != "x")
    throw std::logic_error("the program does not start with x2 = x * x");
  for (std::size_t i = 1; i < ops.size(); ++i)
    if (ops[i].a == "x" || ops[i].b == "x") throw std::logic_error("x is used after x2 = x * x");
}

ClaimResult bisect_x2(const Claim& c, double x2_first, double x2_last,
                      const std::function<bool(double lo, double hi)>& holds,
                      const std::function<bool(double x2)>& reachable,
                      const std::function<std::string(double x2)>& refuted) {
  const double x_first = std::bit_cast<double>(c.x_first), x_last = std::bit_cast<double>(c.x_last);
  ClaimResult r;
  if (std::isnan(x2_first) || std::isnan(x2_last)) {
    r.intervals = 1;
    r.proved = holds(x2_first, x2_first);
    if (!r.proved) r.detail = "x = NaN " + refuted(x2_first);
    return r;
  }
  constexpr std::uint64_t budget = 1'000'000;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> todo{
      {std::bit_cast<std::uint64_t>(x2_first), std::bit_cast<std::uint64_t>(x2_last)}};
  while (!todo.empty()) {
    const auto [lo, hi] = todo.back();
    todo.pop_back();
    if (++r.intervals > budget) {
      r.detail = "undecided after " + std::to_string(budget) + " intervals of x2";
      return r;
    }
    if (holds(std::bit_cast<double>(lo), std::bit_cast<double>(hi))) continue;
    if (lo == hi) {
      const double x2 = std::bit_cast<double>(lo);
      const auto x = reachable(x2) ? argument_for(x2, x_first, x_last, c.mode) : std::nullopt;
      if (!x) continue; // no argument of the range squares to this x2
      char buf[64];
      std::snprintf(buf, sizeof buf, "x = %s (%a) ", hex64(std::bit_cast<std::uint64_t>(*x)).c_str(), *x);
      r.detail = buf + refuted(x2);
      return r;
    }
    const std::uint64_t mid = lo + (hi - lo) / 2;
    todo.push_back({mid + 1, hi});
    todo.push_back({lo, mid});
  }
  r.proved = true;
  return r;
}

ClaimResult prove(const Variant& v, const Claim& c) {
  check_squares_first(v);
  const double x_first = std::bit_cast<double>(c.x_first), x_last = std::bit_cast<double>(c.x_last);
  return bisect_x2(
      c, oracle::binary64_mul(x_first, x_first, c.mode), oracle::binary64_mul(x_last, x_last, c.mode),
      [&](double lo, double hi) { return gives(enclose(v, lo, hi, c.mode), c.want); },
      [](double) { return true; },
      [&](double x2) {
        const Enclosure e = enclose(v, x2, x2, c.mode);
        return "gives " + (e.nan ? std::string("NaN") : hex32(std::bit_cast<std::uint32_t>(e.lo)));
      });
}

} // namespace cosdf::proof
