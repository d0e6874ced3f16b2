// Proofs about every binary64 argument in a range, by exact interval
// reasoning over x2 = x*x.
//
// After step 1 the evaluation depends on x only through x2, and x2 = R(x*x)
// is a nondecreasing function of |x| in every rounding direction R (and the
// same for x and -x, since (-x)*(-x) = x*x exactly).  So the arguments
// 0 <= x_first <= |x| <= x_last give x2 in [R(x_first^2), R(x_last^2)].
// Every later operation is monotone in each operand, and so is rounding; a
// product's range over a box lies between its corner values.  Evaluating
// the program on intervals of binary64 values, each bound computed exactly
// and rounded in direction R (MPFR), therefore encloses every value the
// evaluation can take for x2 in the interval, overflow and gradual
// underflow included; on a single x2 it is the evaluation itself.  The
// interval of x2 is split in halves (by bit pattern) until each part's
// enclosure of the binary32 result is the single stated value, or a single
// x2 gives another result: that x2 then refutes the claim, if some x of the
// range gives it.
#ifndef COSDF_PROOF_THRESHOLDS_H
#define COSDF_PROOF_THRESHOLDS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "evaluation.h"
#include "rounding.h"

namespace cosdf::proof {

// "Every x with x_first <= |x| <= x_last gives the binary32 result want in
// direction mode" (want: bit pattern; any NaN stands for every NaN).
struct Claim {
  std::string arguments; // the range, in words
  oracle::Mode mode;
  std::uint64_t x_first, x_last; // bits of nonnegative binary64 values or of a NaN
  std::uint32_t want;
};

struct ClaimResult {
  bool proved = false;
  std::uint64_t intervals = 0; // x2 intervals enclosed
  std::string detail;          // the counterexample, or why the proof stopped
};

// The stated thresholds, in round to nearest.
std::vector<Claim> stated_thresholds();
// What the evaluation gives near them in the directed modes.
std::vector<Claim> directed_thresholds();

ClaimResult prove(const Variant& v, const Claim& c);

// The bisection of every proof over a range: x2 from x2_first to x2_last
// (the claim's ends squared; a NaN argument has its one evaluation), halved
// by bit pattern until holds(lo, hi) accepts each part.  A single x2 that it
// rejects refutes the claim if some argument of the range squares to it and
// reachable(x2) (a square that flushing would have made zero is not), and
// refuted(x2) says what that argument gives.
ClaimResult bisect_x2(const Claim& c, double x2_first, double x2_last,
                      const std::function<bool(double lo, double hi)>& holds,
                      const std::function<bool(double x2)>& reachable,
                      const std::function<std::string(double x2)>& refuted);

// Throws unless v's program forms x2 = x * x first and never reads x again,
// which the reasoning over x2 needs.
void check_squares_first(const Variant& v);

// An argument in [x_first, x_last] whose square rounds to x2 in direction m,
// if any; a zero, subnormal or infinite x2 counts as reached by the nearest
// end of the range.
std::optional<double> argument_for(double x2, double x_first, double x_last, oracle::Mode m);

} // namespace cosdf::proof

#endif
