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
// Each is a section (sections.h) that the terminal shows as soon as it is
// known, and that summary.json and report.html (html.h) hold at the end,
// beside the plots.
//
// A rounding direction this machine's arithmetic does not honour
// (cosdf_rounds_as) is skipped throughout, with a note in the output and its
// name in the summary's build.directions_skipped.
//
// Exit status: 0 when everything matches and meets its bound, 1 otherwise
// (the last line names what failed), 2 for bad options, an unusable output
// folder, or a data file that cannot be read or is damaged ("data file
// damaged: ...", conformance/cosdf_data_file.h; nothing is run), 130
// when interrupted (neither summary.json nor report.html is written).

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "build_info.h"
#include "compare.h"
#include "cosdf_digests.h"
#include "html.h"
#include "installed_paths.h"
#include "math_internal.h"
#include "parallel_for.h"
#include "plots.h"
#include "results.h"
#include "sections.h"
#include "text_format.h"
#include "tool_main.h"

namespace {

using namespace cosdf::report;
using nlohmann::json;

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted.store(true); }

using cosdf::tools::format;

// The folder must take files before anything runs.
std::string check_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    return "cannot create the output folder " + dir.string() + (ec ? ": " + ec.message() : "");
  const auto probe = dir / ".cosdf-report-probe";
  if (!std::ofstream(probe).good()) return "cannot write in the output folder " + dir.string();
  std::filesystem::remove(probe, ec);
  // What an earlier run left must not pass for this one's.
  for (const char* file : {"summary.json", "report.html"}) std::filesystem::remove(dir / file, ec);
  return "";
}

// Written under a temporary name and renamed, so that a file is only ever
// complete.
bool write_file(const std::filesystem::path& dir, const std::string& name, const std::string& content) {
  const auto tmp = dir / (name + ".tmp");
  {
    std::ofstream f(tmp);
    f << content;
    if (!f.good()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, dir / name, ec);
  return !ec;
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

} // namespace

static int cosdf_report(int argc, char** argv) {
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
  ModeCounts published; // the file lists the directions in all_modes order
  if (char why[600]; !cosdf_read_digests(digests.c_str(), published.values.data(), why, sizeof why)) {
    std::fprintf(stderr, "%s\n", why);
    return 2;
  }
  const std::filesystem::path dir(out_dir);
  if (const std::string e = check_folder(dir); !e.empty()) {
    std::fprintf(stderr, "cosdf-report: %s\n", e.c_str());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const Machine machine = this_machine();
  Directions directions = machine.directions;
  directions[cosdf::oracle::Mode::nearest] = true; // always checked
  plan.directions = directions;
  // From here on an interrupt ends the run at the next check between its
  // stages or chunks, with nothing written.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  // The sections that need no sweep are shown as soon as they are known.
  std::vector<Section> sections;
  const auto show = [&](Section s) { print_text(sections.emplace_back(std::move(s))); };
  show(build_section(this_build(), machine, plan.threads, quick, directions));
  show(discriminating_section(check_discriminating(cases, directions), data, directions));
  show(flags_section(check_flags(directions)));

  plan.stop = &interrupted;
  const SweepResults s = interrupted ? SweepResults{{}, {}, false} : run_sweeps(plan);
  if (!s.complete) {
    std::printf("\ncosdf-report: interrupted before the end: no summary.json or report.html written\n");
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
                                        directions,
                                        __cosdf};
  const cosdf::proof::Kernel kernel{
      cosdf::tools::installed_or("kernel/" +
                                     std::filesystem::path(this_build().kernel_source).filename().string(),
                                 this_build().kernel_source),
      __cosdf, cases, directions};
  const cosdf::proof::ProofResults proofs = cosdf::proof::run_proofs(
      cosdf::proof::Variant{}, cosdf::tools::installed_or("proof", COSDF_PROOF_TEMPLATES), dir / "proof",
      kernel, &measured);

  show(bits_section(plan, s, directions));
  show(digests_section(s, digests, published, directions));
  show(accuracy_section(s));
  show(polynomial_section(poly));
  const std::vector<Row> measured_only = stated_vs_measured(poly, s);
  Section figures = cosdf::proof::figures_section(proofs, measured_rows(measured_only));
  figures.summary["stated_vs_measured"] = stated_json(measured_only);
  show(figures);
  show(conclusion_section(
      poly, s,
      proofs.tool_failure.empty()
          ? format("at most %.1e", proofs.certificates.rounding[cosdf::oracle::Mode::nearest].magnitude())
          : ""));

  std::vector<std::string> failures, written;
  json summary = json::object();
  for (const Section& section : sections) {
    failures.insert(failures.end(), section.failures.begin(), section.failures.end());
    summary.update(section.summary);
  }
  const std::string plot_error = render_plots(dir, poly, s, plot_label(this_build(), machine));
  std::vector<Plot> plots;
  if (plot_error.empty()) {
    written.insert(written.end(), {"poly_error.png", "ulp_error.png"});
    for (const auto& [file, caption] :
         {std::pair{"poly_error.svg", "The polynomial's error, with its extrema"},
          std::pair{"ulp_error.svg", "Where results are misrounded, and the largest error, over |x|"}}) {
      std::ifstream in(dir / file);
      plots.push_back({caption, std::string(std::istreambuf_iterator<char>(in), {})});
    }
  } else {
    std::printf("Plots not drawn: %s (the verdict does not depend on them)\n\n", plot_error.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The kernel's share: the sweeps' calls of __cosdf and the batch paths;
  // everything else (oracles, tallies, judge, proofs, plots) is the report's
  // own cost.
  const double cpu = cpu_seconds(), in_kernel = s.binary32.kernel_seconds + s.binary64.kernel_seconds;
  const std::string ran =
      format("Ran %.1f s", seconds) + " on " + std::to_string(plan.threads) + " threads (" +
      format("%.1f CPU-seconds: ", cpu) + format("%.1f in the kernel calls, ", in_kernel) +
      format("%.1f elsewhere, ", cpu - in_kernel) +
      format("%.2f of the kernel's)", in_kernel > 0 ? (cpu - in_kernel) / in_kernel : 0.0);
  std::printf("%s\n", ran.c_str());
  summary["build"]["duration_seconds"] = seconds;
  summary["build"]["cpu_seconds"] = cpu;
  summary["build"]["kernel_cpu_seconds"] = in_kernel;
  summary["build"]["other_cpu_seconds"] = cpu - in_kernel;
  summary["plots"] = plot_error.empty() ? json(written) : json::array();
  summary["schema_version"] = summary_schema_version;
  // The page first, so that a summary that cannot be written leaves no
  // page claiming a verdict the run did not reach.
  if (write_file(dir, "report.html", html_page(sections, failures, plots, ran)))
    written.insert(written.begin(), "report.html");
  else
    failures.push_back("report.html could not be written");
  summary["pass"] = failures.empty();
  if (write_file(dir, "summary.json", summary.dump(2) + "\n")) {
    written.insert(written.begin(), "summary.json");
  } else {
    failures.push_back("summary.json could not be written");
    std::error_code ec;
    std::filesystem::remove(dir / "report.html", ec);
    std::erase(written, "report.html");
  }
  std::string files;
  for (const auto& f : written) files += (files.empty() ? "" : ", ") + f;
  if (!written.empty()) std::printf("Wrote %s in %s\n", files.c_str(), dir.c_str());

  if (failures.empty()) {
    std::printf("PASS: every comparison matches and every figure meets its stated bound\n");
    return 0;
  }
  std::string all;
  for (const auto& f : failures) all += (all.empty() ? "" : "; ") + f;
  std::printf("FAIL: %s\n", all.c_str());
  return 1;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-report", cosdf_report, argc, argv); }
