// The proof scripts, generated from a variant (coefficients and evaluation
// order) and the templates in proof/: one Sollya script for the polynomial's
// error and one Gappa script per rounding direction for the rounding errors.
#ifndef COSDF_PROOF_SCRIPTS_H
#define COSDF_PROOF_SCRIPTS_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "certify.h"
#include "evaluation.h"
#include "flushing.h"
#include "rounding.h"
#include "stated_accuracy.h"
#include "thresholds.h"

namespace cosdf::proof {

struct Script {
  std::string file_name;
  std::string text;
};

inline const std::string sollya_script = "polynomial.sollya";
// For the Coq check of the round-to-nearest chain: the Gappa script whose
// proof Coq checks (it assumes |P(x) - c| <= the stated bound and encloses
// sum - c), and the Coq text that follows Gappa's proof and discharges the
// assumption for c = cos x with CoqInterval.
inline const std::string chain_gappa_script = "chain-nearest.g";
inline const std::string chain_coq_script = "chain.v";
inline const std::string chain_theorem = "sum_error_nearest"; // the theorem chain.v proves
std::string gappa_script(oracle::Mode m);                     // "rounding-nearest.g", ...

// The scripts for v, from the templates polynomial.sollya.in,
// rounding.gappa.in and chain.v.in in template_dir.  The chain's hypothesis
// bounds |P(x) - cos x| by chain_bound (written in decimal, rounded
// upward): by default the stated bound, for the Coq check Sollya's certified
// supremum norm.  Throws if a template is missing or names an unknown
// placeholder.
std::vector<Script> generate_scripts(const Variant& v, const std::filesystem::path& template_dir,
                                     double chain_bound = stated::polynomial_error);

// Writes them into dir (created if need be).
void write_scripts(const std::vector<Script>& scripts, const std::filesystem::path& dir);

// For the Coq check of the thresholds (stated_thresholds() and
// directed_thresholds()), generated from proof/thresholds.v.in: the
// kernel's program on Flocq's binary64 arithmetic, computed at x and -x for
// a claim at a single argument, and for a claim over a range a lemma about
// every binary64 x with |x| in it, proved by the interval checker of
// proof/binary64_intervals.v (compiled first, checked as it is).  Its
// theorem is the conjunction of the lemmas; statement is that theorem as
// Coq's Check prints it (decimal literals, one line), and lemmas names the
// claim each lemma proves, so that a rejection can name the claim Coq
// stopped at.
inline const std::string thresholds_coq_script = "thresholds.v";
inline const std::string thresholds_theorem = "thresholds";
inline const std::string intervals_coq_library = "binary64_intervals.v";
// The claims the file states: those of a single argument, and the ranges
// of finite nonnegative ends, first <= last (the lemma's bounds are values,
// B2R of the ends).
inline bool checked_by_coq(const Claim& c) {
  return c.x_first == c.x_last || (c.x_first <= c.x_last && c.x_last < 0x7FF0000000000000);
}

struct ThresholdLemma {
  std::string name; // threshold_1, threshold_1_negated, ...
  Claim claim;
  bool range;              // a lemma about every x of the range, both signs
  std::uint64_t x;         // at a single argument, its bits: x_first, or it with the sign bit set
  std::string environment; // for a flushed result: the environment's name in flushing.v
};

struct CoqThresholds {
  Script script;
  std::string statement;
  std::vector<ThresholdLemma> lemmas;
};

// The file states the stated and directed thresholds, or the given claims
// instead (for the controls: a claim that does not hold must be rejected).
// Throws if the template is missing or names an unknown placeholder, if the
// program has an operand that is neither x, 1, a coefficient nor an earlier
// step, or if it does not start with x2 = x * x or uses x after it.
CoqThresholds threshold_script(const Variant& v, const std::filesystem::path& template_dir);
CoqThresholds threshold_script(const Variant& v, const std::filesystem::path& template_dir,
                               const std::vector<Claim>& claims);

// For the Coq check of the flushed results (flushed_result_claims(), in
// each environment of their set), generated from proof/flushing.v.in: the
// program of thresholds.v (compiled before, which flushing.v requires) with
// each operation flushed as binary64_intervals.v defines it, a lemma per
// claim and environment about every binary64 x with |x| in the range, and
// the statement that with nothing flushed the model is the kernel's.  The
// claims of no step tiny are not stated.
inline const std::string flushing_coq_script = "flushing.v";
inline const std::string flushing_theorem = "flushing";
// The environment's name in flushing.v ("FTZ_after_rounding", ...).
std::string coq_environment(const Environment& e);
CoqThresholds flushing_script(const Variant& v, const std::filesystem::path& template_dir);

// The bound on |P(x) - cos x| that Coq checks and the ulp figures use:
// Sollya's certified supremum norm (the upper end of its enclosure) written
// with ten significant digits, rounded upward, as Gappa and Coq read it;
// and that decimal's value rounded upward to binary64, for the figures.
struct PolynomialBound {
  std::string text;
  double value;
};
PolynomialBound polynomial_bound(double supnorm);

// v with the given number of decimals, rounded upward: a bound printed is
// still a bound.
std::string decimal_up(double v, int decimals);

// For the Coq check of the end theorem: the binary32 statements for any
// sum within E of a real in [1/2, 1] (the template, checked as it is), the
// kernel's evaluation in Coq, CoqInterval's bound on |P(x) - cos x|, and
// the theorem about the kernel's result, which rests on those and on
// Gappa's proofs rounding_<mode>.v.
inline const std::string binary32_coq_library = "binary32_result.v";
inline const std::string binary32_theorem = "binary32_result";
inline const std::string model_coq_script = "kernel_model.v";
inline const std::string polynomial_coq_script = "polynomial_error.v";
inline const std::string polynomial_theorem = "polynomial_error";
inline const std::string result_coq_script = "kernel_result.v";
inline const std::string result_theorem = "kernel_result";

// The figures the end theorem states, as the proofs give them.
struct CoqFigures {
  std::string bound;                         // polynomial_bound(...).text
  oracle::PerMode<double> sum_error{};       // max |sum - P(x)| per direction
  std::string result_ulp, midpoint_ulp;      // round to nearest, in ulps, decimal_up(..., 7)
  oracle::PerMode<std::string> boundary_ulp; // per direction other than nearest, in ulps
};

// For the Coq check of the polynomial's extrema and values: from
// Sollya's certificate and proof/polynomial_extrema.v.in, a theorem that e'
// (the derivative of cos x - P(x), written out) has exactly one zero
// strictly inside each isolating interval and none elsewhere in (0, dmax],
// and that cos x - P(x) lies in Sollya's enclosure at each located
// extremum and at each value's point.  statement is the theorem as Check
// prints it, which the file writes the same way.  Throws if the template is
// missing, if Sollya isolated no zero or left part of the domain undecided,
// or if e''(0) = -1 - 2 K2, whose sign the proof starts from, is zero.
inline const std::string extrema_coq_script = "polynomial_extrema.v";
inline const std::string extrema_theorem = "polynomial_extrema";
struct CoqExtrema {
  Script script;
  std::string statement;
};
CoqExtrema extrema_script(const Variant& v, const std::filesystem::path& template_dir,
                          const PolynomialCertificate& p);

// kernel_model.v, polynomial_error.v and kernel_result.v for v, from the
// templates of the same names (.in) in template_dir.
std::vector<Script> generate_coq_scripts(const Variant& v, const std::filesystem::path& template_dir,
                                         const CoqFigures& f);

} // namespace cosdf::proof

#endif
