// The proof scripts, generated from a variant (coefficients and evaluation
// order) and the templates in proof/: one Sollya script for the polynomial's
// error and one Gappa script per rounding direction for the rounding errors.
#ifndef COSDF_PROOF_SCRIPTS_H
#define COSDF_PROOF_SCRIPTS_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "evaluation.h"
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

// For the Coq check of the thresholds stated at a single argument
// (x_first == x_last in stated_thresholds() and directed_thresholds()): the
// kernel's program on Flocq's binary64 arithmetic at x and -x, generated
// from proof/thresholds.v.in.  Its theorem is the conjunction of one lemma
// per claim and sign; statement is that theorem as Coq's Check prints it
// (decimal literals, one line), and lemmas names the claim each lemma
// proves, so that a rejection can name the claim Coq stopped at.
inline const std::string thresholds_coq_script = "thresholds.v";
inline const std::string thresholds_theorem = "thresholds";
// The claims the file states: those of a single argument.
inline bool checked_by_coq(const Claim& c) { return c.x_first == c.x_last; }

struct ThresholdLemma {
  std::string name; // threshold_1, threshold_1_negated, ...
  Claim claim;
  std::uint64_t x; // the argument's bits: x_first, or it with the sign bit set
};

struct CoqThresholds {
  Script script;
  std::string statement;
  std::vector<ThresholdLemma> lemmas;
};

// Throws if the template is missing or names an unknown placeholder, or if
// the program has an operand that is neither x, 1, a coefficient nor an
// earlier step.
CoqThresholds threshold_script(const Variant& v, const std::filesystem::path& template_dir);

} // namespace cosdf::proof

#endif
