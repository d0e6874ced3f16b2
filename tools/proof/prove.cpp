// cosdf-prove: runs the report's proofs on their own, for the kernel's
// variant or a faulty one (which they must reject): generates the scripts
// into a work folder, runs Sollya, Gappa and the threshold proofs, and
// prints the proved figures.  With --coq it also has Coq re-check Gappa's
// round-to-nearest proof and the polynomial bound (CoqInterval).
//
// Exit status: 0 when every proof holds, 1 otherwise, 2 for bad options.

#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "proof.h"
#include "scripts.h"
#include "tool_main.h"
#include "variant_options.h"

static int run(int argc, char** argv) {
  CLI::App app{"Proves the kernel's accuracy and thresholds for every binary64 argument"};
  std::string work = COSDF_DEFAULT_PROOF_WORK_DIR;
  app.add_option("--work", work, "folder for the generated scripts")->capture_default_str();
  const cosdf::proof::VariantOptions options(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;

  const cosdf::proof::Variant v = options.variant();
  std::printf("cosdf-prove: %s\n", v.describe().c_str());
  cosdf::proof::write_scripts(cosdf::proof::generate_scripts(v, COSDF_PROOF_TEMPLATES), work);
  const cosdf::report::ProofResults r = cosdf::report::run_proofs(v, work, nullptr);
  cosdf::report::print_proofs(r);
  const auto failures = r.failures();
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
