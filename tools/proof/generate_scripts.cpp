// cosdf-proof-scripts: writes the Sollya and Gappa scripts for a variant
// (by default the kernel's coefficients and evaluation order) from the
// templates in proof/.  The build runs it, so that the scripts the report
// proves always carry the oracle's coefficients.

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "scripts.h"
#include "tool_main.h"
#include "variant_options.h"

static int run(int argc, char** argv) {
  CLI::App app{"Writes the proof scripts for the polynomial and the evaluation order"};
  std::string templates, out;
  app.add_option("--templates", templates, "folder of the script templates (proof/)")->required();
  app.add_option("--out", out, "folder for the scripts")->required();
  const cosdf::proof::VariantOptions variant(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  cosdf::proof::write_scripts(cosdf::proof::generate_scripts(variant.variant(), templates), out);
  return 0;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-proof-scripts", run, argc, argv); }
