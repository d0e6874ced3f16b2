// cosdf-report: checks __cosdf and __cosdf_batch over their whole domain and
// reports their accuracy, naming the build it checked.
//
// 0. The build and the machine: compiler, the kernel's flags, commit,
//    processor, the dispatched batch path.
// 1. The discriminating arguments in every direction, through __cosdf and
//    every batch path, against the MPFR oracle.
// 2. Every binary32 argument in [-pi/4, pi/4] in all four directions, bit
//    for bit against the emulated oracle, through __cosdf and the dispatched
//    __cosdf_batch (the other batch paths on a stride), and x against -x.
// 3. Accuracy in round to nearest against the correctly rounded cosine, for
//    every binary32 argument and for a seeded binary64 sample.
// 4. The polynomial's own error cos x - P(x), with P exact.
// 5. The stated accuracy figures beside the measured ones, with verdicts.
// 6. The proofs for every binary64 argument (tools/proof/results.h), beside them.
//
// A rounding direction this machine's arithmetic does not honour
// (cosdf_rounds_as) is skipped throughout, with a note in the output and its
// name in the summary's build.directions_skipped.
//
// Exit status: 0 when everything matches and meets its bound, 1 otherwise
// (the last line names what failed), 2 for bad options, an unusable output
// folder, or a data file that cannot be read or is damaged ("data file
// damaged: ...", tests/conformance/cosdf_data_file.h; nothing is run), 130
// when interrupted (no summary is written).

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "build_info.h"
#include "compare.h"
#include "cosdf_digests.h"
#include "discriminating.h"
#include "flags.h"
#include "installed_paths.h"
#include "math_internal.h"
#include "parallel_for.h"
#include "plots.h"
#include "polynomial.h"
#include "results.h"
#include "rounding.h"
#include "sweep.h"
#include "text_format.h"
#include "tool_main.h"
#include "verdicts.h"

namespace {

using namespace cosdf::report;
using nlohmann::json;

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted.store(true); }

using cosdf::tools::format;
using cosdf::tools::hex32;
using cosdf::tools::hex_bits;

std::string percent(std::uint64_t part, std::uint64_t whole) {
  return format("%.4f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
}

unsigned long long count(std::uint64_t n) { return static_cast<unsigned long long>(n); }

// A skipped direction's count is null in the summary and "skipped" in the
// tables.
json modes_json(const ModeCounts& counts, const Directions& directions) {
  json j;
  for (std::size_t m = 0; m < cosdf::oracle::all_modes.size(); ++m)
    j[std::string(cosdf::oracle::name(cosdf::oracle::all_modes[m]))] =
        directions[m] ? json(counts[m]) : json(nullptr);
  return j;
}

std::uint64_t total(const ModeCounts& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

std::string modes_text(const ModeCounts& counts, const Directions& directions) {
  std::string s;
  for (std::size_t m = 0; m < counts.size(); ++m)
    s += directions[m] ? format("%12.0f", static_cast<double>(counts[m])) : std::string("     skipped");
  return s;
}

std::string directions_text(const Directions& directions, bool honoured) {
  std::string s;
  for (std::size_t m = 0; m < directions.size(); ++m)
    if (directions[m] == honoured)
      s += (s.empty() ? "" : ", ") + std::string(cosdf::oracle::name(cosdf::oracle::all_modes[m]));
  return s;
}

json directions_json(const Directions& directions, bool honoured) {
  json j = json::array();
  for (std::size_t m = 0; m < directions.size(); ++m)
    if (directions[m] == honoured) j.push_back(std::string(cosdf::oracle::name(cosdf::oracle::all_modes[m])));
  return j;
}

json mismatch_json(const Mismatch& e, int digits) {
  return {{"x", hex_bits(e.x_bits, digits)},
          {"path", e.path},
          {"mode", e.mode},
          {"got", hex32(e.got)},
          {"expected", hex32(e.want)}};
}

void print_mismatch(const Mismatch& e) {
  std::printf("  MISMATCH x = %s (%a) %s %s: got %s expected %s\n", hex_bits(e.x_bits, 16).c_str(),
              std::bit_cast<double>(e.x_bits), e.path.c_str(), e.mode.c_str(), hex32(e.got).c_str(),
              hex32(e.want).c_str());
}

// What a run collects: the failures named on the last line, and the summary.
struct Outcome {
  Directions directions{}; // checked: nearest and those the arithmetic honours
  std::vector<std::string> failures;
  json summary = json::object();
};

void report_build(const Build& b, const Machine& m, unsigned threads, bool quick, Outcome& out) {
  std::printf("cosdf-report %s: __cosdf and __cosdf_batch on [-pi/4, pi/4]%s\n", b.version.c_str(),
              quick ? ", quick (strided subset)" : "");
  std::printf("  compiler      %s\n  kernel flags  %s\n  build type    %s\n  commit        %s\n",
              b.compiler.c_str(), b.kernel_flags.c_str(), b.build_type.c_str(), b.commit.c_str());
  std::printf("  date          %s\n  processor     %s\n  vector units  %s\n  batch path    %s (dispatched)\n",
              m.date.c_str(), m.cpu_model.c_str(), m.vector_features.c_str(), m.batch_path.c_str());
  // Flushed subnormals change the bits of arguments whose evaluation meets
  // one (none of the binary32 arguments on the domain), so say it plainly.
  std::printf("  environment   %s%s\n  threads       %u\n\n",
              m.flush_to_zero || m.denormals_are_zero ? "NOT IEEE: " : "", m.subnormals.c_str(), threads);
  // A direction the arithmetic rounds to nearest instead can tell nothing
  // about the kernel: skipped, and said so.
  const std::string skipped = directions_text(out.directions, false);
  if (!skipped.empty())
    std::printf(
        "  NOT HONOURED: %s (this machine's binary64 arithmetic ignores the direction); not checked\n\n",
        skipped.c_str());
  std::fflush(stdout);
  out.summary["build"] = {{"compiler", b.compiler},
                          {"kernel_flags", b.kernel_flags},
                          {"build_type", b.build_type},
                          {"version", b.version},
                          {"commit", b.commit},
                          {"date", m.date},
                          {"cpu_model", m.cpu_model},
                          {"vector_features", m.vector_features},
                          {"batch_path", m.batch_path},
                          {"flush_to_zero", m.flush_to_zero},
                          {"denormals_are_zero", m.denormals_are_zero},
                          {"subnormals", m.subnormals},
                          {"directions_checked", directions_json(out.directions, true)},
                          {"directions_skipped", directions_json(out.directions, false)},
                          {"threads", threads}};
}

// file: the data file read, named as given.
void report_discriminating(const DiscriminatingCheck& d, const std::string& file, Outcome& out) {
  std::printf("Discriminating arguments: %zu (%s and negations) in every direction,\n"
              "against the MPFR oracle (any NaN matching any NaN)\n  %-16s%12s%12s%12s%12s\n",
              d.arguments, file.c_str(), "", "nearest", "upward", "downward", "towardzero");
  std::uint64_t results = 0;
  for (const auto& e : d.entry_points) results += total(e.compared);
  std::printf("  (each batch path: every length its structure implies, each argument at every element; %llu "
              "results)\n",
              count(results));
  json mismatches;
  for (const auto& e : d.entry_points) {
    std::printf("  %-16s%s\n", e.path.c_str(), modes_text(e.mismatches, out.directions).c_str());
    mismatches[e.path] = modes_json(e.mismatches, out.directions);
    if (total(e.mismatches)) {
      out.failures.push_back("discriminating mismatches in " + e.path);
      std::string fits;
      for (const auto& w : e.consistent_with) fits += (fits.empty() ? "" : ", ") + w;
      std::printf("  %-16s  differs exactly where %s\n", "",
                  fits.empty() ? "no evaluation named in the data file differs"
                               : ("this wrong evaluation does: " + fits).c_str());
    }
  }
  for (const auto& e : d.examples) print_mismatch(e);
  out.summary["discriminating_file"] = file;
  out.summary["discriminating_arguments"] = d.arguments;
  out.summary["discriminating_mismatches"] = mismatches;
  out.summary["discriminating_results"] = results;
  for (const auto& e : d.examples) out.summary["discriminating_examples"].push_back(mismatch_json(e, 16));
  std::printf("\n");
}

void report_flags(const FlagCheck& f, Outcome& out) {
  if (f.checked_flags == 0) {
    std::printf("Status flags: this arithmetic raises none; not checked\n\n");
    out.summary["flags"] = {{"checked", json::array()}, {"runs", 0}, {"mismatches", nullptr}};
    return;
  }
  std::printf("Status flags (%s):\n  the flag cases and their negations through __cosdf and every batch path "
              "on every\n"
              "  length, alone among zeros and filling the batch: %llu runs, %llu mismatches\n",
              flags_text(f.checked_flags).c_str(), count(f.runs), count(f.mismatches));
  for (const auto& e : f.examples)
    std::printf("  MISMATCH x = %s (%a) %s %s: raised %s, expected %s\n", hex_bits(e.x_bits, 16).c_str(),
                std::bit_cast<double>(e.x_bits), e.path.c_str(), e.mode.c_str(), flags_text(e.got).c_str(),
                flags_text(e.want).c_str());
  if (f.mismatches) out.failures.push_back("status flag mismatches");
  json examples = json::array();
  for (const auto& e : f.examples)
    examples.push_back({{"x", hex_bits(e.x_bits, 16)},
                        {"path", e.path},
                        {"mode", e.mode},
                        {"raised", flags_text(e.got)},
                        {"expected", flags_text(e.want)}});
  out.summary["flags"] = {{"checked", flags_text(f.checked_flags)},
                          {"runs", f.runs},
                          {"mismatches", f.mismatches},
                          {"examples", examples}};
  std::printf("\n");
}

void report_bits(const SweepPlan& plan, const SweepResults& s, Outcome& out) {
  const Binary32Sweep& b = s.binary32;
  std::printf("Bit-exactness: %llu binary32 arguments%s in every direction, against the emulated oracle\n"
              "(error-free transformations, cross-checked with MPFR in the tests)\n"
              "  %-16s%12s%12s%12s%12s\n  %-16s%s\n",
              count(b.arguments), plan.stride > 1 ? format(" (stride %.0f)", plan.stride).c_str() : "", "",
              "nearest", "upward", "downward", "towardzero", "__cosdf",
              modes_text(b.oracle_mismatches, out.directions).c_str());
  for (std::size_t m = 0; m < 4; ++m)
    if (b.oracle_mismatches[m])
      out.failures.push_back("__cosdf oracle mismatches in " +
                             std::string(cosdf::oracle::name(cosdf::oracle::all_modes[m])));
  json others;
  for (std::size_t p = 0; p < b.batch.size(); ++p) {
    const PathSweep& ps = b.batch[p];
    const std::string label = p == 0 ? ps.path : ps.path + format(" 1/%.0f", ps.stride);
    std::printf("  %-16s%s\n", label.c_str(), modes_text(ps.oracle_mismatches, out.directions).c_str());
    if (total(ps.oracle_mismatches)) out.failures.push_back(ps.path + " oracle mismatches");
    if (p > 0)
      others[ps.path] = {{"binary32_stride", ps.stride * plan.stride},
                         {"binary32_arguments", ps.arguments},
                         {"oracle_mismatches", modes_json(ps.oracle_mismatches, out.directions)}};
  }
  std::printf("  __cosdf x vs -x %12llu mismatches\n", count(b.symmetry_mismatches));
  if (b.symmetry_mismatches) out.failures.push_back("x and -x differ");
  std::printf("  %llu binary64 samples in round to nearest: __cosdf %llu, __cosdf_batch %llu mismatches\n",
              count(s.binary64.accuracy.arguments), count(s.binary64.oracle_mismatches),
              count(s.binary64.batch_oracle_mismatches));
  if (s.binary64.oracle_mismatches + s.binary64.batch_oracle_mismatches)
    out.failures.push_back("oracle mismatches on binary64 samples");
  for (const auto* examples : {&b.examples, &s.binary64.examples})
    for (const auto& e : *examples) print_mismatch(e);

  json& j = out.summary;
  j["binary32_arguments"] = b.arguments;
  j["binary32_stride"] = plan.stride;
  j["binary64_samples"] = s.binary64.accuracy.arguments;
  j["binary64_seed"] = plan.seed;
  j["oracle_mismatches"] = modes_json(b.oracle_mismatches, out.directions);
  j["oracle_mismatches_binary64_nearest"] = s.binary64.oracle_mismatches;
  j["symmetry_mismatches"] = b.symmetry_mismatches;
  j["batch_oracle_mismatches"] = modes_json(b.batch[0].oracle_mismatches, out.directions);
  j["batch_oracle_mismatches_binary64_nearest"] = s.binary64.batch_oracle_mismatches;
  j["other_batch_paths"] = others.is_null() ? json::object() : others;
  j["mismatch_examples"] = json::array();
  for (const auto& e : b.examples) j["mismatch_examples"].push_back(mismatch_json(e, 16));
  for (const auto& e : s.binary64.examples) j["mismatch_examples"].push_back(mismatch_json(e, 16));
}

// A digest as the published file writes it.
std::string hex64(std::uint64_t v) {
  char text[20];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
  return text;
}

// The build a plot shows, in one line short enough for its title: the
// compiler without its path, the kernel's flags without the warnings, the
// processor and path, the commit.
std::string plot_label(const Build& b, const Machine& m) {
  std::string flags;
  for (std::size_t at = 0; at < b.kernel_flags.size();) {
    const std::size_t end = std::min(b.kernel_flags.find(' ', at), b.kernel_flags.size());
    const std::string flag = b.kernel_flags.substr(at, end - at);
    if (!flag.empty() && flag.rfind("-W", 0) != 0 && flag != "-g") flags += (flags.empty() ? "" : " ") + flag;
    at = end + 1;
  }
  return b.compiler.substr(0, b.compiler.find(" (")) + " " + flags + "; " + m.cpu_model + ", " +
         m.batch_path + "; commit " + b.commit.substr(0, 12);
}

// The sweep's exhaustive digests against the published ones, in each
// checked direction; a run on a stride or a part of the range has none.
void report_digests(const SweepResults& s, const std::string& file, const std::uint64_t (&published)[4],
                    Outcome& out) {
  const Binary32Sweep& b = s.binary32;
  if (!b.digested) {
    std::printf("Exhaustive digests: not computed (the sweep does not cover every binary32 argument)\n\n");
    out.summary["digests"] = nullptr;
    return;
  }
  std::printf("Exhaustive digests of every binary32 argument, x and -x (published in %s)\n", file.c_str());
  json modes;
  for (std::size_t m = 0; m < 4; ++m) {
    const std::string name(cosdf::oracle::name(cosdf::oracle::all_modes[m]));
    if (!out.directions[m]) {
      std::printf("  %-11s not checked (not honoured)\n", name.c_str());
      modes[name] = nullptr;
      continue;
    }
    const bool match = b.digests[m] == published[m] && b.batch_digests[m] == published[m];
    std::printf("  %-11s __cosdf 0x%016llX, __cosdf_batch 0x%016llX: %s\n", name.c_str(),
                static_cast<unsigned long long>(b.digests[m]),
                static_cast<unsigned long long>(b.batch_digests[m]),
                match ? "as published" : ("published " + hex64(published[m])).c_str());
    if (!match) out.failures.push_back("the exhaustive digests differ in " + name);
    modes[name] = {{"__cosdf", hex64(b.digests[m])},
                   {"__cosdf_batch", hex64(b.batch_digests[m])},
                   {"published", hex64(published[m])},
                   {"match", match}};
  }
  out.summary["digests"] = {{"file", file}, {"directions", modes}};
  std::printf("\n");
}

json histogram_json(const Accuracy& a) {
  json histogram = json::array();
  double lower = 0;
  for (std::size_t i = 0; i < a.histogram.size(); ++i) {
    // The last bin is open above: "to" is null.
    const json upper = i < histogram_edges.size() ? json(histogram_edges[i]) : json(nullptr);
    histogram.push_back({{"from", lower}, {"to", upper}, {"count", a.histogram[i]}});
    if (i < histogram_edges.size()) lower = histogram_edges[i];
  }
  return histogram;
}

double fraction(std::uint64_t part, std::uint64_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void report_accuracy(const SweepResults& s, Outcome& out) {
  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;
  std::printf("\nAccuracy in round to nearest against the correctly rounded binary32 cosine\n");
  std::printf("  binary32 arguments: max error %#.5g ulp at x = %s (%a), not correctly rounded %s\n",
              a32.max_ulp, hex32(a32.max_ulp_argument).c_str(),
              static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(a32.max_ulp_argument))),
              percent(a32.misrounded, a32.arguments).c_str());
  std::printf("  binary64 sample:    max error %#.5g ulp at x = %s (%a), not correctly rounded %s\n",
              a64.max_ulp, hex_bits(a64.max_ulp_argument, 16).c_str(),
              std::bit_cast<double>(a64.max_ulp_argument), percent(a64.misrounded, a64.arguments).c_str());
  std::printf("  %-22s %22s %22s\n", "|error| (ulp)", "binary32 arguments", "binary64 sample");
  double lower = 0;
  for (std::size_t i = 0; i < a32.histogram.size(); ++i) {
    const std::string range = i < histogram_edges.size()
                                  ? format("[%g, ", lower) + format("%g)", histogram_edges[i])
                                  : format("[%g, inf)", lower);
    std::printf("  %-22s %12llu %9s %12llu %9s\n", range.c_str(), count(a32.histogram[i]),
                percent(a32.histogram[i], a32.arguments).c_str(), count(a64.histogram[i]),
                percent(a64.histogram[i], a64.arguments).c_str());
    if (i < histogram_edges.size()) lower = histogram_edges[i];
  }
  json& j = out.summary;
  j["max_ulp"] = a32.max_ulp;
  j["max_ulp_argument"] = hex32(a32.max_ulp_argument);
  j["max_ulp_binary64"] = a64.max_ulp;
  j["max_ulp_argument_binary64"] = hex_bits(a64.max_ulp_argument, 16);
  j["misrounded_fraction"] = fraction(a32.misrounded, a32.arguments);
  j["misrounded_fraction_binary64"] = fraction(a64.misrounded, a64.arguments);
  j["histogram"] = {{"binary32", histogram_json(a32)}, {"binary64", histogram_json(a64)}};
}

void report_polynomial(const PolynomialError& poly, Outcome& out) {
  std::printf("\nPolynomial error cos x - P(x) on [0, pi/4], P evaluated exactly\n");
  std::printf("  max |cos x - P(x)| = %.4e\n", poly.max_abs);
  for (const auto& [x, e] : poly.extrema) std::printf("  extremum %+.4e at x = %.5f\n", e, x);
  std::printf("  at pi/4: %+.4e\n", poly.at_quarter_pi);
  for (const auto& [x, e] : poly.beyond) std::printf("  at %g: %+.3e\n", x, e);
  json& j = out.summary;
  j["poly_max_abs_error"] = poly.max_abs;
  j["poly_extrema"] = json::array();
  for (const auto& [x, e] : poly.extrema) j["poly_extrema"].push_back({{"x", x}, {"error", e}});
  j["poly_error_at_quarter_pi"] = poly.at_quarter_pi;
  for (const auto& [x, e] : poly.beyond) j["poly_error_beyond"].push_back({{"x", x}, {"error", e}});
}

const char* verdict_name(Verdict v) {
  return v == Verdict::agrees ? "agrees" : v == Verdict::disagrees ? "disagrees" : "informational";
}

json optional_json(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

void report_stated(const std::vector<Row>& rows, Outcome& out) {
  std::printf("\nStated and measured\n  %-46s %-24s %-30s %s\n", "figure", "stated", "measured", "verdict");
  json& j = out.summary["stated_vs_measured"];
  j = json::array();
  for (const auto& r : rows) {
    std::printf("  %-46s %-24s %-30s %s\n", r.figure.c_str(), r.stated_text.c_str(), r.measured_text.c_str(),
                r.verdict == Verdict::informational ? "-"
                : r.verdict == Verdict::agrees      ? "agrees"
                                                    : "DISAGREES");
    if (r.verdict == Verdict::disagrees) out.failures.push_back(r.figure + " disagrees");
    json row = {{"figure", r.figure},
                {"relation", r.relation},
                {"stated", optional_json(r.stated)},
                {"measured", std::isnan(r.measured) ? json(nullptr) : json(r.measured)},
                {"unit", r.unit},
                {"verdict", verdict_name(r.verdict)}};
    if (r.stated_at || r.measured_at) {
      row["stated_at"] = optional_json(r.stated_at);
      row["measured_at"] = optional_json(r.measured_at);
    }
    if (r.tolerance) row["tolerance"] = *r.tolerance;
    j.push_back(row);
  }
}

// The folder must take files before anything runs.
std::string check_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    return "cannot create the output folder " + dir.string() + (ec ? ": " + ec.message() : "");
  const auto probe = dir / ".cosdf-report-probe";
  if (!std::ofstream(probe).good()) return "cannot write in the output folder " + dir.string();
  std::filesystem::remove(probe, ec);
  // A summary left by an earlier run must not pass for this one's.
  std::filesystem::remove(dir / "summary.json", ec);
  return "";
}

// Written under a temporary name and renamed, so that summary.json is only
// ever complete.
bool write_summary(const std::filesystem::path& dir, const json& j) {
  const auto tmp = dir / "summary.json.tmp";
  {
    std::ofstream f(tmp);
    f << j.dump(2) << '\n';
    if (!f.good()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, dir / "summary.json", ec);
  return !ec;
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

} // namespace

static int run(int argc, char** argv) {
  CLI::App app{
      "Checks __cosdf and __cosdf_batch over their whole domain against independent oracles and reports "
      "their accuracy"};
  SweepPlan plan;
  plan.threads = cosdf::tools::available_cores();
  bool quick = false;
  std::string out_dir = ".";
  std::string data = cosdf::tools::installed_or("conformance/discriminating.txt", COSDF_DISCRIMINATING_DATA);
  std::string digests = cosdf::tools::installed_or("conformance/digests.txt", COSDF_DIGESTS_DATA);
  cosdf::tools::add_count_option(app, "--threads", plan.threads,
                                 "worker threads (default: one for each core this process may use)", 1, 4096);
  app.add_flag("--quick", quick, "a strided subset: every 1021st binary32 argument, 10^6 binary64 samples");
  app.add_option("--stride", plan.stride, "check every N-th binary32 argument (default 1, --quick 1021)")
      ->check(CLI::Range(1u, 1u << 30));
  app.add_option("--out", out_dir, "output folder for summary.json, the plots and the proof scripts")
      ->capture_default_str();
  cosdf::tools::add_count_option(app, "--samples", plan.samples,
                                 "binary64 samples (default 1e8, --quick 1e6)", 1, 10'000'000'000ull);
  cosdf::tools::add_count_option(app, "--seed", plan.seed, "seed of the binary64 sample (default 20261222)",
                                 0, ~0ull);
  app.add_option("--discriminating", data, "the discriminating arguments")->capture_default_str();
  app.add_option("--digests", digests, "the published exhaustive digests")->capture_default_str();
  std::vector<std::string> compare;
  app.add_option("--compare", compare, "compare two runs' summary.json files, and do nothing else")
      ->expected(2)
      ->type_name("A.json B.json");
  cosdf::tools::add_version(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  if (compare.size() == 2) return compare_summaries(compare[0], compare[1]);
  if (quick) {
    if (app.count("--stride") == 0) plan.stride = 1021;
    if (app.count("--samples") == 0) plan.samples = 1'000'000;
  }
  std::vector<cosdf::test::DiscriminatingCase> cases;
  try {
    cases = cosdf::test::load_discriminating(data);
  } catch (const std::exception& e) {
    // "cannot open ..." or "data file damaged: ...", before anything runs.
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::uint64_t published[4];
  if (char why[600]; !cosdf_read_digests(digests.c_str(), published, why, sizeof why)) {
    std::fprintf(stderr, "%s\n", why);
    return 2;
  }
  const std::filesystem::path dir(out_dir);
  if (const std::string e = check_folder(dir); !e.empty()) {
    std::fprintf(stderr, "cosdf-report: %s\n", e.c_str());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  Outcome out;
  const Machine machine = this_machine();
  out.directions = machine.directions;
  out.directions[0] = true; // round to nearest is always checked
  plan.directions = out.directions;
  // From here on an interrupt ends the run at the next check between its
  // stages or chunks, with nothing written.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  report_build(this_build(), machine, plan.threads, quick, out);
  report_discriminating(check_discriminating(cases, out.directions), data, out);
  report_flags(check_flags(out.directions), out);

  plan.stop = &interrupted;
  const SweepResults s = interrupted ? SweepResults{{}, {}, false} : run_sweeps(plan);
  if (!s.complete) {
    std::printf("\ncosdf-report: interrupted before the end: no summary.json written\n");
    return 130;
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  const PolynomialError poly = analyse_polynomial(2000);
  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;
  const cosdf::proof::Measured measured{poly.max_abs,
                                        poly.extrema,
                                        poly.at_quarter_pi,
                                        poly.beyond,
                                        std::max(a32.max_ulp, a64.max_ulp),
                                        std::max(a32.max_misrounded_distance, a64.max_misrounded_distance),
                                        out.directions,
                                        __cosdf};
  const cosdf::proof::Kernel kernel{
      cosdf::tools::installed_or("kernel/" +
                                     std::filesystem::path(this_build().kernel_source).filename().string(),
                                 this_build().kernel_source),
      __cosdf, cases, out.directions};
  const cosdf::proof::ProofResults proofs = cosdf::proof::run_proofs(
      cosdf::proof::Variant{}, cosdf::tools::installed_or("proof", COSDF_PROOF_TEMPLATES), dir / "proof",
      kernel, &measured);

  report_bits(plan, s, out);
  report_digests(s, digests, published, out);
  report_accuracy(s, out);
  report_polynomial(poly, out);
  report_stated(stated_vs_measured(poly, s), out);
  cosdf::proof::print_proofs(proofs);
  for (const auto& f : proofs.failures()) out.failures.push_back(f);
  out.summary["proofs"] = cosdf::proof::proofs_json(proofs);
  // Every figure of this summary is one measured or proved above.
  const std::string rounding_error = proofs.tool_failure.empty()
                                         ? format("at most %.1e", proofs.certificates.rounding[0].magnitude())
                                         : "(unproved)";
  std::printf("\n  The polynomial itself is within %.1e of cos x, with %zu interior extrema;\n"
              "  the binary64 rounding adds %s, so every result is within %.4f ulp of cos x\n"
              "  and only results whose cosine sits within %.4f ulp of a binary32 midpoint round\n"
              "  the other way: %s of uniform arguments",
              poly.max_abs, poly.extrema.size(), rounding_error.c_str(), std::max(a32.max_ulp, a64.max_ulp),
              std::max(a32.max_misrounded_distance, a64.max_misrounded_distance),
              percent(a64.misrounded, a64.arguments).c_str());
  if (a32.misrounded * a64.arguments < a64.misrounded * a32.arguments)
    std::printf(". Binary32 arguments crowd towards zero,\n"
                "  where the result is exactly 1, hence their smaller fraction (%s)",
                percent(a32.misrounded, a32.arguments).c_str());
  std::printf(".\n");

  std::vector<std::string> written;
  const std::string plot_error = render_plots(dir, poly, s, plot_label(this_build(), machine));
  if (plot_error.empty()) {
    written.insert(written.end(), {"poly_error.png", "ulp_error.png"});
  } else {
    std::printf("\nPlots not drawn: %s (the verdict does not depend on them)\n", plot_error.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The kernel's share: the sweeps' calls of __cosdf and the batch paths;
  // everything else (oracles, tallies, judge, proofs, plots) is the report's
  // own cost.
  const double cpu = cpu_seconds(), in_kernel = s.binary32.kernel_seconds + s.binary64.kernel_seconds;
  std::printf("\nRan %.1f s on %u threads (%.1f CPU-seconds: %.1f in the kernel calls, %.1f elsewhere, "
              "%.2f of the kernel's)\n",
              seconds, plan.threads, cpu, in_kernel, cpu - in_kernel,
              in_kernel > 0 ? (cpu - in_kernel) / in_kernel : 0.0);
  out.summary["build"]["duration_seconds"] = seconds;
  out.summary["build"]["cpu_seconds"] = cpu;
  out.summary["build"]["kernel_cpu_seconds"] = in_kernel;
  out.summary["build"]["other_cpu_seconds"] = cpu - in_kernel;
  out.summary["plots"] = plot_error.empty() ? json(written) : json::array();
  out.summary["pass"] = out.failures.empty();
  out.summary["schema_version"] = summary_schema_version;
  if (write_summary(dir, out.summary))
    written.insert(written.begin(), "summary.json");
  else
    out.failures.push_back("summary.json could not be written");
  std::string files;
  for (const auto& f : written) files += (files.empty() ? "" : ", ") + f;
  if (!written.empty()) std::printf("Wrote %s in %s\n", files.c_str(), dir.c_str());

  if (out.failures.empty()) {
    std::printf("PASS: every comparison matches and every figure meets its stated bound\n");
    return 0;
  }
  std::string all;
  for (const auto& f : out.failures) all += (all.empty() ? "" : "; ") + f;
  std::printf("FAIL: %s\n", all.c_str());
  return 1;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-report", run, argc, argv); }
