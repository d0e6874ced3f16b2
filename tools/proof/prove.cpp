// cosdf-prove: runs the report's proofs on their own, for the kernel's
// variant or a faulty one (which they must reject): generates the scripts
// into a work folder, runs Sollya, Gappa and the threshold proofs, and
// prints the proved figures.  With --coq it also has Coq check the
// round-to-nearest chain (Gappa's proof, CoqInterval for the polynomial).
//
// Exit status: 0 when every proof holds, 1 otherwise, 2 for bad options.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "certify.h"
#include "results.h"
#include "scripts.h"
#include "tool_main.h"
#include "variant_options.h"

namespace {

// Coq checks the round-to-nearest chain: Gappa's proof of the rounding
// errors, given the polynomial's error bound, and CoqInterval's proof of that
// bound.  Returns what failed.
std::vector<std::string> check_with_coq(const std::filesystem::path& work) {
  using namespace cosdf::proof;
  if (std::string(COSDF_COQC).empty())
    return {"coqc was not found when the build was configured (install coq, libcoq-gappa, libcoq-flocq and "
            "libcoq-interval: cmake/install-deps.sh, then configure again)"};
  std::vector<std::string> failures;
  const std::filesystem::path proof = work / "chain_nearest.v";
  const ProgramRun g = run_program(COSDF_GAPPA, {"-Bcoq", (work / chain_gappa_script).string()}, proof);
  if (g.status != 0) return {"gappa -Bcoq failed: " + g.output};
  {
    std::ifstream glue(work / chain_coq_script);
    std::ofstream out(proof, std::ios::app);
    out << glue.rdbuf();
    if (!glue || !out) return {"cannot append " + chain_coq_script + " to " + proof.string()};
  }
  const Enclosure64 e = parse_gappa(g.output);
  std::printf("  %s: sum - cos x in [%.6e, %.6e] for every binary64 |x| <= pi/4\n"
              "  (Gappa's proof, CoqInterval for the polynomial's error) ...",
              proof.filename().c_str(), e.lo, e.hi);
  std::fflush(stdout);
  const ProgramRun c = run_program(COSDF_COQC, {"-q", proof.string()});
  std::printf(" %s\n%s", c.status == 0 ? "checked" : "REJECTED", c.output.c_str());
  if (c.status != 0) failures.push_back("Coq rejects " + proof.filename().string());
  return failures;
}

} // namespace

static int run(int argc, char** argv) {
  CLI::App app{"Proves the kernel's accuracy and thresholds for every binary64 argument"};
  std::string work = COSDF_DEFAULT_PROOF_WORK_DIR;
  bool coq = false;
  app.add_option("--work", work, "folder for the generated scripts")->capture_default_str();
  app.add_flag("--coq", coq, "also have Coq re-check the round-to-nearest proof and the polynomial bound");
  const cosdf::proof::VariantOptions options(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;

  const cosdf::proof::Variant v = options.variant();
  std::printf("cosdf-prove: %s\n", v.describe().c_str());
  const cosdf::proof::ProofResults r = cosdf::proof::run_proofs(v, COSDF_PROOF_TEMPLATES, work, nullptr);
  cosdf::proof::print_proofs(r);
  auto failures = r.failures();
  if (coq) {
    std::printf(
        "\nCoq (Gappa's proof of the rounding errors in round to nearest, CoqInterval for the polynomial)\n");
    for (const auto& f : check_with_coq(work)) failures.push_back(f);
  }
  if (failures.empty()) {
    std::printf("\nPASS: every proof holds\n");
    return 0;
  }
  std::string all;
  for (const auto& f : failures) all += (all.empty() ? "" : "; ") + f;
  std::printf("\nFAIL: %s\n", all.c_str());
  return 1;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-prove", run, argc, argv); }
