// The report's proofs: certified figures for every binary64 argument of the
// domain (Sollya, Gappa) and the thresholds for every argument of their
// ranges (exact interval reasoning), each beside its stated figure and,
// where the report measures one, the measured figure.
#ifndef COSDF_REPORT_PROOF_H
#define COSDF_REPORT_PROOF_H

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "certify.h"
#include "evaluation.h"
#include "flushing.h"
#include "polynomial.h"
#include "sweep.h"
#include "thresholds.h"

namespace cosdf::report {

// The report's measurements, for the measured column; absent when the
// proofs run on their own (and the kernel is not what they are about).
struct Measured {
  const PolynomialError& polynomial;
  const SweepResults& sweeps;
  const Directions& directions; // the kernel is measured only in these
};

struct ProofRow {
  std::string figure, stated, measured, proved;
  bool pass = true;
  bool informational = false; // nothing stated: no verdict
};

// A claim about flushing subnormals: with no environments, "no step is
// tiny"; otherwise the claim's result in each of them.
struct FlushingProof {
  proof::Claim claim;
  std::vector<proof::Environment> environments;
  proof::ClaimResult result;
};

struct ProofResults {
  std::string tool_failure; // a prover that could not run, if any
  proof::Certificates certificates{};
  std::vector<std::pair<proof::Claim, proof::ClaimResult>> thresholds;
  std::vector<FlushingProof> flushing;
  std::vector<ProofRow> rows;
  double result_error_ulp = 0;                   // round to nearest, bound on |result - cos x|
  double midpoint_distance_ulp = 0;              // a misrounded cos x lies this close to a midpoint
  std::array<double, 4> boundary_distance_ulp{}; // per direction: cos x this close to a rounding boundary

  std::vector<std::string> failures() const; // empty: every proof holds
};

// Proves the figures for variant v with the generated scripts in script_dir.
ProofResults run_proofs(const proof::Variant& v, const std::filesystem::path& script_dir,
                        const Measured* measured);

void print_proofs(const ProofResults& r);
nlohmann::json proofs_json(const ProofResults& r);

} // namespace cosdf::report

#endif
