// What the proofs are about: the polynomial's coefficients and the order in
// which the kernel evaluates it, written once as a straight-line program of
// binary64 operations.  The Sollya and Gappa scripts are generated from it,
// and the threshold proofs interpret it, so neither can drift from the other
// or from the oracle's coefficients (oracle/coefficients.h).
//
// The proofs can be run on a faulty variant too (a mistyped coefficient, a
// regrouping, Horner's rule), which they must then reject.
#ifndef COSDF_PROOF_EVALUATION_H
#define COSDF_PROOF_EVALUATION_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rounding.h"

namespace cosdf::proof {

// The coefficients K2, K4, K6, K8 as binary64 bit patterns.
struct Coefficients {
  std::array<std::uint64_t, 4> bits;

  double k(int power) const; // power 2, 4, 6 or 8
};

// The oracle's coefficients.
Coefficients oracle_coefficients();

enum class Order {
  fixed,     // the kernel's: low = (1 + K2*x2) + K4*x4, high = (x2*x4)*(K6 + K8*x2), low + high
  regrouped, // low = 1 + (K2*x2 + K4*x4), otherwise as fixed
  horner,    // (((K8*x2 + K6)*x2 + K4)*x2 + K2)*x2 + 1
};

std::string_view name(Order o);

// One binary64 operation dst = a op b.  An operand is "x", "1", a
// coefficient "K2".."K8" or the dst of an earlier operation.
struct Operation {
  std::string dst;
  char op; // '+' or '*'
  std::string a, b;
};

// The operations of an order; the last one's dst is "sum", which is then
// rounded to binary32.
const std::vector<Operation>& program(Order o);

// A coefficient set and an order: what the scripts and proofs are run on.
struct Variant {
  Coefficients coefficients = oracle_coefficients();
  Order order = Order::fixed;

  // "K4 = 0x..., ..., order fixed", for the scripts' headers and the output.
  std::string describe() const;
};

// The binary32 result of v's program at x, each operation rounded in
// direction m by MPFR: the model's value, from neither the kernel's code nor
// this machine's arithmetic.
float evaluate(const Variant& v, double x, oracle::Mode m);

} // namespace cosdf::proof

#endif
