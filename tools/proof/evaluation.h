// What the proofs are about: the polynomial's coefficients and the order in
// which the kernel evaluates it, the oracle's straight-line program of
// binary64 operations (oracle/evaluation_order.h).  The Sollya and Gappa scripts
// are generated from it, and the threshold proofs interpret it, so neither
// can drift from the other, from the MPFR oracle that interprets the same
// program, or from the oracle's coefficients (oracle/coefficients.h).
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

#include "evaluation_order.h"
#include "rounding.h"

namespace cosdf::proof {

// The coefficients K2, K4, K6, K8 as binary64 bit patterns.
struct Coefficients {
  std::array<std::uint64_t, 4> bits;

  double k(int power) const; // power 2, 4, 6 or 8
};

// The oracle's coefficients.
Coefficients oracle_coefficients();

// The orders and their programs are the oracle's (oracle/evaluation_order.h).
using oracle::name;
using oracle::Operation;
using oracle::Order;
using oracle::program;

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
