// cosdf-report: checks __cosdf over its whole domain and reports its accuracy.
//
// 1. Every binary32 argument in [-pi/4, pi/4] in all four rounding
//    directions, bit for bit against the emulated oracle, and x against -x.
// 2. Accuracy in round to nearest against the correctly rounded cosine, for
//    every binary32 argument and for a seeded binary64 sample.
// 3. The polynomial's own error cos x - P(x), with P exact.
// 4. The stated accuracy figures beside the measured ones, with verdicts.
// 5. The proofs for every binary64 argument (proof.h), beside them.
//
// Exit status: 0 when everything matches and meets its bound, 1 otherwise
// (the last line names what failed), 2 for bad options.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "plots.h"
#include "polynomial.h"
#include "proof.h"
#include "rounding.h"
#include "sweep.h"
#include "tool_main.h"

namespace {

using namespace cosdf::report;

std::string format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::string hex_bits(std::uint64_t b, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(b));
  return buf;
}

std::string hex32(std::uint64_t b) { return hex_bits(b, 8); }

std::string percent(std::uint64_t part, std::uint64_t whole) {
  return format("%.4f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
}

// A stated figure with its measured counterpart.  informational rows have no
// verdict.
struct Row {
  std::string figure, stated, measured;
  bool pass = true;
  bool informational = false;
};

// A stated "about" value agrees when the measured one rounds to it at the
// stated number of digits (printf conversion fmt).
bool rounds_to(const char* fmt, double measured, const std::string& stated) {
  return format(fmt, measured) == stated;
}

std::vector<Row> stated_vs_measured(const PolynomialError& poly, const SweepResults& s) {
  std::vector<Row> rows;
  rows.push_back({"max |cos x - P(x)| on [0, pi/4]", "<= 5.37e-11", format("%.4e", poly.max_abs),
                  poly.max_abs <= 5.37e-11});
  struct Peak {
    const char* value;
    const char* where;
  };
  const Peak peaks[] = {
      {"-5.366e-11", "0.2118"}, {"5.366e-11", "0.4504"}, {"-5.366e-11", "0.6311"}, {"5.366e-11", "0.7459"}};
  for (std::size_t i = 0; i < std::size(peaks); ++i) {
    const std::string stated = std::string(peaks[i].value) + " at " + peaks[i].where;
    if (i >= poly.extrema.size()) {
      rows.push_back({"extremum " + std::to_string(i + 1) + " of cos x - P(x)", stated, "missing", false});
      continue;
    }
    const auto [x, e] = poly.extrema[i];
    rows.push_back({"extremum " + std::to_string(i + 1) + " of cos x - P(x)", stated,
                    format("%.4e", e) + " at " + format("%.5f", x),
                    rounds_to("%.3e", e, peaks[i].value) && rounds_to("%.4f", x, peaks[i].where)});
  }
  rows.push_back({"cos x - P(x) at pi/4", "-5.365e-11", format("%.4e", poly.at_quarter_pi),
                  rounds_to("%.3e", poly.at_quarter_pi, "-5.365e-11")});
  const char* beyond[] = {"-1.8e-10", "-3.4e-08", "-7.3e-06"};
  for (std::size_t i = 0; i < poly.beyond.size(); ++i) {
    const auto [x, e] = poly.beyond[i];
    rows.push_back({"cos x - P(x) at " + format("%g", x), beyond[i], format("%.3e", e),
                    rounds_to("%.1e", e, beyond[i])});
  }
  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;
  rows.push_back({"max error, binary32 arguments", "<= 0.501 ulp", format("%#.5g ulp", a32.max_ulp),
                  a32.max_ulp <= 0.501});
  rows.push_back(
      {"max error, binary64 sample", "<= 0.501 ulp", format("%#.5g ulp", a64.max_ulp), a64.max_ulp <= 0.501});
  const double worst_distance = std::max(a32.max_misrounded_distance, a64.max_misrounded_distance);
  rows.push_back({"misrounded cos x: distance from a midpoint", "about 0.001 ulp or less",
                  format("%.5f ulp", worst_distance), worst_distance <= 0.001});
  // A one-digit "about" figure agrees within 15 %.  The fraction is also
  // predicted independently: a uniform argument is misrounded when a
  // binary32 midpoint falls between cos x and P(x), with probability
  // |cos x - P(x)| / ulp, so the expected fraction is mean |cos x - P(x)| / 2^-24.
  const double n64 = static_cast<double>(a64.arguments);
  const double f64 = n64 > 0 ? static_cast<double>(a64.misrounded) / n64 : 0.0;
  rows.push_back({"not correctly rounded, uniform arguments", "about 0.06 %", format("%.4f %%", 100 * f64),
                  std::fabs(f64 - 0.0006) <= 0.15 * 0.0006});
  const double predicted = poly.mean_abs * 0x1p24;
  const double sigma = std::sqrt(predicted * (1 - predicted) / std::max(n64, 1.0));
  rows.push_back({"  the same, against mean |cos x - P(x)| / ulp", format("%.4f %%", 100 * predicted),
                  format("%.4f %%", 100 * f64) + format(" (+-%.4f at 4 sigma)", 100 * 4 * sigma),
                  std::fabs(f64 - predicted) <= 4 * sigma});
  rows.push_back({"not correctly rounded, binary32 arguments", "(not stated)",
                  percent(a32.misrounded, a32.arguments), true, true});
  return rows;
}

void print_accuracy_histogram(const Accuracy& a32, const Accuracy& a64) {
  std::printf("  %-22s %22s %22s\n", "|error| (ulp)", "binary32 arguments", "binary64 sample");
  double lower = 0;
  for (std::size_t i = 0; i < a32.histogram.size(); ++i) {
    const std::string range = i < histogram_edges.size()
                                  ? format("[%g, ", lower) + format("%g)", histogram_edges[i])
                                  : format("[%g, inf)", lower);
    std::printf(
        "  %-22s %12llu %9s %12llu %9s\n", range.c_str(), static_cast<unsigned long long>(a32.histogram[i]),
        percent(a32.histogram[i], a32.arguments).c_str(), static_cast<unsigned long long>(a64.histogram[i]),
        percent(a64.histogram[i], a64.arguments).c_str());
    if (i < histogram_edges.size()) lower = histogram_edges[i];
  }
}

nlohmann::json accuracy_json(const Accuracy& a) {
  nlohmann::json histogram = nlohmann::json::array();
  double lower = 0;
  for (std::size_t i = 0; i < a.histogram.size(); ++i) {
    const double upper = i < histogram_edges.size() ? histogram_edges[i] : -1;
    histogram.push_back({{"from", lower},
                         {"to", upper < 0 ? nlohmann::json("inf") : nlohmann::json(upper)},
                         {"count", a.histogram[i]}});
    lower = upper;
  }
  return histogram;
}

} // namespace

static int run(int argc, char** argv) {
  CLI::App app{"Checks __cosdf over its whole domain against an independent oracle and reports its accuracy"};
  SweepPlan plan;
  plan.threads = std::max(1u, std::thread::hardware_concurrency());
  bool quick = false;
  std::string out = COSDF_DEFAULT_REPORT_DIR;
  app.add_option("--threads", plan.threads, "worker threads (default: all cores)")
      ->check(CLI::Range(1u, 4096u));
  app.add_flag("--quick", quick, "a strided subset: every 1021st binary32 argument, 10^6 binary64 samples");
  app.add_option("--out", out, "output folder for summary.json and the plots")->capture_default_str();
  app.add_option("--samples", plan.samples, "binary64 samples (default 10^8)")
      ->check(CLI::Range(1ull, 10'000'000'000ull));
  app.add_option("--seed", plan.seed, "seed of the binary64 sample")->capture_default_str();
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  if (quick) {
    plan.stride = 1021;
    if (app.count("--samples") == 0) plan.samples = 1'000'000;
  }
  const std::filesystem::path dir(out);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "cosdf-report: cannot create the output folder %s: %s\n", out.c_str(),
                 ec.message().c_str());
    return 2;
  }

  std::printf("cosdf-report: __cosdf on [-pi/4, pi/4], %u threads%s\n\n", plan.threads,
              quick ? ", quick (strided subset)" : "");
  std::fflush(stdout);
  const SweepResults s = run_sweeps(plan);
  const PolynomialError poly = analyse_polynomial(2000);
  const Measured measured{poly, s};
  const ProofResults proofs = run_proofs(cosdf::proof::Variant{}, COSDF_PROOF_SCRIPTS, &measured);

  std::vector<std::string> failures;
  std::printf("Bit-exactness: %llu binary32 arguments%s in every rounding direction, against the\n"
              "emulated oracle (error-free transformations, cross-checked with MPFR in the tests)\n",
              static_cast<unsigned long long>(s.binary32.arguments), quick ? " (every 1021st)" : "");
  for (std::size_t m = 0; m < cosdf::oracle::all_modes.size(); ++m) {
    const std::string mode(cosdf::oracle::name(cosdf::oracle::all_modes[m]));
    std::printf("  %-11s %llu mismatches\n", mode.c_str(),
                static_cast<unsigned long long>(s.binary32.oracle_mismatches[m]));
    if (s.binary32.oracle_mismatches[m]) failures.push_back("oracle mismatches in " + mode);
  }
  std::printf("  %-11s %llu mismatches\n", "x vs -x",
              static_cast<unsigned long long>(s.binary32.symmetry_mismatches));
  if (s.binary32.symmetry_mismatches) failures.push_back("x and -x differ");
  std::printf("  %llu binary64 samples in round to nearest: %llu mismatches\n",
              static_cast<unsigned long long>(s.binary64.accuracy.arguments),
              static_cast<unsigned long long>(s.binary64.oracle_mismatches));
  if (s.binary64.oracle_mismatches) failures.push_back("oracle mismatches on binary64 samples");
  for (const auto* examples : {&s.binary32.examples, &s.binary64.examples})
    for (const auto& e : *examples)
      std::printf("  MISMATCH x = %s (%a) %s: got %s want %s\n", hex_bits(e.x_bits, 16).c_str(),
                  std::bit_cast<double>(e.x_bits), e.what.c_str(), hex32(e.got).c_str(),
                  hex32(e.want).c_str());

  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;
  std::printf("\nAccuracy in round to nearest against the correctly rounded binary32 cosine\n");
  std::printf("  binary32 arguments: max error %#.5g ulp at x = %s (%a), not correctly rounded %s\n",
              a32.max_ulp, hex32(a32.max_ulp_argument).c_str(),
              static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(a32.max_ulp_argument))),
              percent(a32.misrounded, a32.arguments).c_str());
  std::printf("  binary64 sample:    max error %#.5g ulp at x = %s (%a), not correctly rounded %s\n",
              a64.max_ulp, hex_bits(a64.max_ulp_argument, 16).c_str(),
              std::bit_cast<double>(a64.max_ulp_argument), percent(a64.misrounded, a64.arguments).c_str());
  print_accuracy_histogram(a32, a64);

  std::printf("\nPolynomial error cos x - P(x) on [0, pi/4], P evaluated exactly\n");
  std::printf("  max |cos x - P(x)| = %.4e\n", poly.max_abs);
  for (const auto& [x, e] : poly.extrema) std::printf("  extremum %+.4e at x = %.5f\n", e, x);
  std::printf("  at pi/4: %+.4e\n", poly.at_quarter_pi);
  for (const auto& [x, e] : poly.beyond) std::printf("  at %g: %+.3e\n", x, e);

  const auto rows = stated_vs_measured(poly, s);
  std::printf("\nStated and measured\n  %-46s %-24s %-28s %s\n", "figure", "stated", "measured", "verdict");
  for (const auto& r : rows) {
    std::printf("  %-46s %-24s %-28s %s\n", r.figure.c_str(), r.stated.c_str(), r.measured.c_str(),
                r.informational ? "-"
                : r.pass        ? "agrees"
                                : "DISAGREES");
    if (!r.pass) failures.push_back(r.figure + " disagrees");
  }
  print_proofs(proofs);
  for (const auto& f : proofs.failures()) failures.push_back(f);
  std::printf("\n  The polynomial itself is within 5.4e-11 of cos x, an equal ripple of four peaks;\n"
              "  the binary64 rounding adds about 1e-16, so every result is within %.4f ulp of cos x\n"
              "  and only results whose cosine sits within %.4f ulp of a binary32 midpoint round\n"
              "  the other way: %s of uniform arguments. Binary32 arguments crowd towards zero,\n"
              "  where the result is exactly 1, hence their much smaller fraction.\n",
              std::max(a32.max_ulp, a64.max_ulp),
              std::max(a32.max_misrounded_distance, a64.max_misrounded_distance),
              percent(a64.misrounded, a64.arguments).c_str());

  nlohmann::json j;
  j["binary32_arguments"] = s.binary32.arguments;
  j["binary32_stride"] = plan.stride;
  j["binary64_samples"] = a64.arguments;
  j["binary64_seed"] = plan.seed;
  for (std::size_t m = 0; m < cosdf::oracle::all_modes.size(); ++m)
    j["oracle_mismatches"][std::string(cosdf::oracle::name(cosdf::oracle::all_modes[m]))] =
        s.binary32.oracle_mismatches[m];
  j["oracle_mismatches_binary64_nearest"] = s.binary64.oracle_mismatches;
  j["symmetry_mismatches"] = s.binary32.symmetry_mismatches;
  j["max_ulp"] = a32.max_ulp;
  j["max_ulp_argument"] = hex32(a32.max_ulp_argument);
  j["max_ulp_binary64"] = a64.max_ulp;
  j["max_ulp_argument_binary64"] = hex_bits(a64.max_ulp_argument, 16);
  j["misrounded_fraction"] =
      a32.arguments ? static_cast<double>(a32.misrounded) / static_cast<double>(a32.arguments) : 0;
  j["misrounded_fraction_binary64"] =
      a64.arguments ? static_cast<double>(a64.misrounded) / static_cast<double>(a64.arguments) : 0;
  j["histogram"] = {{"binary32", accuracy_json(a32)}, {"binary64", accuracy_json(a64)}};
  j["poly_max_abs_error"] = poly.max_abs;
  for (const auto& [x, e] : poly.extrema) j["poly_extrema"].push_back({{"x", x}, {"error", e}});
  j["poly_error_at_quarter_pi"] = poly.at_quarter_pi;
  for (const auto& [x, e] : poly.beyond) j["poly_error_beyond"].push_back({{"x", x}, {"error", e}});
  for (const auto& r : rows)
    j["stated_vs_measured"].push_back({{"figure", r.figure},
                                       {"stated", r.stated},
                                       {"measured", r.measured},
                                       {"verdict", r.informational ? "-"
                                                   : r.pass        ? "agrees"
                                                                   : "disagrees"}});
  j["proofs"] = proofs_json(proofs);
  if (const std::string e = render_plots(dir, poly, s); !e.empty()) failures.push_back("plots: " + e);
  j["pass"] = failures.empty();
  std::ofstream(dir / "summary.json") << j.dump(2) << '\n';
  std::printf("\nWrote %s, poly_error.png and ulp_error.png in %s\n", "summary.json", dir.c_str());

  if (failures.empty()) {
    std::printf("PASS: every comparison matches and every figure meets its stated bound\n");
    return 0;
  }
  std::string all;
  for (const auto& f : failures) all += (all.empty() ? "" : "; ") + f;
  std::printf("FAIL: %s\n", all.c_str());
  return 1;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-report", run, argc, argv); }
