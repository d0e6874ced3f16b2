// What flushing subnormals (x86's FTZ and DAZ bits, Arm's FZ) does to the
// fixed evaluation, proved for every binary64 argument of a range.
//
// The flushed evaluation is a model: each binary64 step as in the threshold
// proofs (thresholds.h), except that with FTZ a tiny result becomes a zero of
// its sign and with DAZ a subnormal operand (the argument included) is read
// as a zero of its sign; the conversion to binary32 likewise.  A result is
// tiny when it is nonzero and below the smallest normal number in magnitude,
// judged either after rounding to the format's precision with an unbounded
// exponent (x86) or before rounding (Arm); IEEE 754 allows both, and every
// claim here is proved under each.
//
// Each part of the model is nondecreasing: reading a subnormal as zero,
// rounding, and replacing a tiny result by zero.  So a flushed sum or product
// over a box of operands still lies between its corner values, and the
// threshold proofs' interval reasoning over x2 carries over unchanged.
//
// Two kinds of claim:
// - "no step is tiny" over a range: no exact result of a step, nor the
//   binary32 result, is tiny, so every operand and result is zero, normal,
//   infinite or NaN for every argument of the range, and FTZ and DAZ change
//   nothing there;
// - "the result is R" over a range below it, in a set of environments.
// Together they give, per direction, the threshold below which alone
// flushing can change a result (none in round to nearest), and what the
// flushed result is below it.  The conformance checker's thresholds
// (conformance/cosdf_fp_environment.h) are these; the proofs' test
// (tests/proof_test.cpp) ties the two and shows each threshold sharp.
#ifndef COSDF_PROOF_FLUSHING_H
#define COSDF_PROOF_FLUSHING_H

#include <cstdint>
#include <string>
#include <vector>

#include "evaluation.h"
#include "rounding.h"
#include "thresholds.h"

namespace cosdf::proof {

enum class Tininess { after_rounding, before_rounding };

// What the processor does with subnormals.  IEEE: neither.
struct Environment {
  bool flush_results = false; // FTZ: a tiny result becomes a zero of its sign
  bool zero_operands = false; // DAZ: a subnormal operand is read as a zero of its sign
  Tininess tininess = Tininess::after_rounding;

  std::string describe() const; // "FTZ and DAZ, tiny after rounding"
};

// The environments every claim is proved in: IEEE, FTZ, DAZ and both, each
// flushing one under both rules of tininess.
std::vector<Environment> flushing_environments();

// One step, a + b or a * b, and the final conversion, in environment e.
double flushed_step(char op, double a, double b, oracle::Mode m, const Environment& e);
float flushed_binary32(double sum, oracle::Mode m, const Environment& e);

// The evaluation of variant v at x in environment e: the flushed model, and
// the oracle's evaluation when e flushes nothing.
float flushed_cosdf(const Variant& v, double x, oracle::Mode m, const Environment& e);

// Claims of the first kind, in each direction (want is unused).
std::vector<Claim> no_tiny_step_claims();

// Environments a claim is proved in, and their name in a table.
struct EnvironmentSet {
  std::string name; // "in all 6", "with FTZ (4)"
  std::vector<Environment> environments;
};

// A claim of the second kind and the environments it is proved in.
struct FlushedClaim {
  Claim claim;
  EnvironmentSet in;
};
std::vector<FlushedClaim> flushed_result_claims();

ClaimResult prove_no_tiny_step(const Variant& v, const Claim& c);
ClaimResult prove_in(const Variant& v, const Claim& c, const Environment& e);

} // namespace cosdf::proof

#endif
