// The proved figures as rows: certified figures for every binary64 argument
// of the domain (Sollya, Gappa) and the thresholds for every argument of
// their ranges (exact interval reasoning), each beside its stated figure
// and, when the report supplies its measurements, the measured figure.
// cosdf-prove prints these rows on their own; the report shows them beside
// its measurements and puts their JSON in its summary.
#ifndef COSDF_PROOF_RESULTS_H
#define COSDF_PROOF_RESULTS_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "certify.h"
#include "evaluation.h"
#include "flushing.h"
#include "kernel.h"
#include "page.h"
#include "thresholds.h"

namespace cosdf::proof {

// The report's measurements, for the measured column; absent when the
// proofs run on their own.
struct Measured {
  double polynomial_max_abs = 0;                             // max |cos x - P(x)| on the report's grid
  std::vector<std::pair<double, double>> polynomial_extrema; // (x, cos x - P(x))
  double polynomial_at_quarter_pi = 0;
  std::vector<std::pair<double, double>> polynomial_beyond; // (x, cos x - P(x)) at 0.8, 1, 1.5
  double max_ulp = 0;                                       // largest error of the result, nearest
  double max_misrounded_distance = 0;                       // of a misrounded cos x from a midpoint, in ulps
  oracle::PerMode<bool> directions{};                       // the kernel is measured only in these
  float (*kernel)(double) = nullptr;                        // for the thresholds' measured bits
};

struct ProofRow {
  std::string figure, stated, measured, proved;
  bool pass = true;
  bool informational = false; // nothing stated: no verdict
  // What checked the proved figure: "Sollya", "Gappa", "interval reasoning
  // (C++)", and "Coq (make proof)" where cosdf-prove --coq re-checks it.
  std::string checked_by;
  // What the verdict rests on.  A comparison with the compiled kernel (its
  // coefficients, its bits) ties the proofs to the kernel but proves no
  // figure: it reads "checked", and make proof has nothing to machine-check
  // there.  A figure that only measurement speaks to (the misrounded
  // fraction of a sample) reads "agrees" when it is within its tolerance.
  enum class Basis { proof, kernel_comparison, measurement };
  Basis basis = Basis::proof;

  std::string verdict() const; // "FAILS", "-", "checked", "agrees" or "proved"
};

// A claim about flushing subnormals: with no environments, "no step is
// tiny"; otherwise the claim's result in each of them.
struct FlushingProof {
  Claim claim;
  std::vector<Environment> environments;
  ClaimResult result;
};

struct ProofResults {
  std::string tool_failure; // a prover that could not run, if any
  KernelAgreement kernel;   // the model against the kernel
  Certificates certificates{};
  std::vector<std::pair<Claim, ClaimResult>> thresholds;
  std::vector<FlushingProof> flushing;
  std::vector<ProofRow> rows;
  double result_error_ulp = 0;                     // round to nearest, bound on |result - cos x|
  double midpoint_distance_ulp = 0;                // a misrounded cos x lies this close to a midpoint
  oracle::PerMode<double> boundary_distance_ulp{}; // per direction: cos x this close to a rounding boundary

  std::vector<std::string> failures() const; // empty: every proof holds
};

// The rows of the polynomial's own error, from its certificate.
std::vector<ProofRow> polynomial_rows(const PolynomialCertificate& p, const Measured* measured);

// Proves the figures for variant v and checks that v is the kernel's model
// (kernel.h): writes its scripts, generated from the templates in
// template_dir, into work_dir (created if need be) and runs them.  Never scripts written earlier: a script
// edited after generation, say with a rounding removed, would prove a smaller bound for another evaluation.
// A failure to write them counts as a tool failure.
ProofResults run_proofs(const Variant& v, const std::filesystem::path& template_dir,
                        const std::filesystem::path& work_dir, const Kernel& kernel,
                        const Measured* measured);

nlohmann::json proofs_json(const ProofResults& r);
// One table of every figure: the proofs' rows, then the measured rows that
// no proof covers (the caller's, which keep their own summary); what failed
// in either, and proofs_json as the summary's "proofs".
tools::Section figures_section(const ProofResults& r, const std::vector<ProofRow>& measured_only);

} // namespace cosdf::proof

#endif
