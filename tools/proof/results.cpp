#include "results.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <exception>

#include "scripts.h"
#include "stated_accuracy.h"
#include "text_format.h"

namespace cosdf::proof {
namespace {

using oracle::Mode;

using tools::format;
using tools::hex32;

// Sums and products rounded up: a rounding-to-nearest result plus one ulp
// lies above the exact value.
double up(double v) { return std::nextafter(v, HUGE_VAL); }

// An interval of certified values agrees with a figure stated to some digits
// when both its ends round to it.
bool rounds_to(const char* fmt, const Enclosure64& e, const std::string& stated) {
  return format(fmt, e.lo) == stated && format(fmt, e.hi) == stated;
}

std::string enclosure(const char* fmt, const Enclosure64& e) {
  return "[" + format(fmt, e.lo) + ", " + format(fmt, e.hi) + "]";
}

// The kernel's bits at both ends of a claim's range and at their negations,
// in the claim's direction.
std::string measure(float (*kernel)(double), const Claim& c) {
  const oracle::ScopedRounding mode(c.mode);
  if (!mode.ok()) return "(mode refused)";
  std::string got;
  for (const std::uint64_t b : {c.x_first, c.x_last}) {
    for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
      const float r = kernel(std::bit_cast<double>(b ^ sign));
      const std::string s = std::isnan(r) ? "NaN" : hex32(std::bit_cast<std::uint32_t>(r));
      if (got.empty())
        got = s;
      else if (got != s)
        return "differs: " + got.append(", ").append(s);
    }
  }
  return got + (c.x_first == c.x_last ? "" : " at both ends");
}
ProofRow coefficient_row(const KernelAgreement& a, const std::filesystem::path& source) {
  return {"the coefficients in " + source.filename().string(),
          "the model's bits",
          "-",
          a.coefficients_failure.empty() ? "the same bits" : "DIFFER: " + a.coefficients_failure,
          a.coefficients_failure.empty(),
          false,
          "source parser (C++)",
          ProofRow::Basis::kernel_comparison};
}

ProofRow evaluation_row(const KernelAgreement& a) {
  std::string proved = format("%.0f results", static_cast<double>(a.compared));
  if (!a.mismatches.empty()) {
    const KernelMismatch& e = a.mismatches.front();
    char first[160];
    std::snprintf(first, sizeof first, " (first: x = %a, %s, kernel %s, model %s)", e.x,
                  std::string(oracle::name(e.mode)).c_str(), hex32(e.kernel).c_str(), hex32(e.model).c_str());
    proved = format("%.0f", static_cast<double>(a.mismatches.size())) + " of " + proved + " DIFFER" + first;
  } else {
    proved += ", the same";
  }
  for (const auto& d : a.refused) proved += ", " + d + " refused";
  return {"__cosdf on the discriminating arguments",
          "the model's bits",
          "-",
          proved,
          a.compared > 0 && a.mismatches.empty() && a.refused.empty(),
          false,
          "MPFR against the kernel (C++)",
          ProofRow::Basis::kernel_comparison};
}

} // namespace

std::vector<ProofRow> polynomial_rows(const PolynomialCertificate& p, const Measured* m) {
  // The count, the extrema's values and the values beyond are also proved
  // by Coq under make proof (cosdf-prove --coq, proof/polynomial_extrema.v.in,
  // from this certificate): the rows are made before any Coq check runs.
  const std::string coq = "Sollya; Coq (make proof)";
  std::vector<ProofRow> rows;
  rows.push_back({"sup |cos x - P(x)|, |x| <= pi/4", format("<= %.3g", stated::polynomial_error),
                  m ? format("%.4e", m->polynomial_max_abs) : "-", enclosure("%.15e", p.supnorm),
                  p.supnorm.hi <= stated::polynomial_error && (!m || m->polynomial_max_abs <= p.supnorm.hi),
                  false, "Sollya; Coq (make proof): upper end to ten digits"});
  const auto& peaks = stated::peaks;
  const auto count = [](std::size_t n) { return std::to_string(n); };
  rows.push_back({"interior extrema of cos x - P(x), 0 < x <= pi/4", count(std::size(peaks)),
                  m ? count(m->polynomial_extrema.size()) : "-",
                  p.undecided.empty()
                      ? "exactly " + count(p.critical.size()) + " (isolated zeros of the derivative)"
                      : "undecided on " + count(p.undecided.size()) + " interval(s)",
                  p.undecided.empty() && p.critical.size() == std::size(peaks) &&
                      (!m || m->polynomial_extrema.size() == std::size(peaks)),
                  false, coq});
  for (std::size_t i = 0; i < std::size(peaks); ++i) {
    const std::string figure = "extremum " + std::to_string(i + 1) + " of cos x - P(x)";
    const std::string stated = std::string(peaks[i].value) + " at " + peaks[i].where;
    // The report's grid must find the extremum where it is stated, to the
    // stated digits, as the certificate does.
    std::string measured = m ? "missing" : "-";
    bool measured_agrees = !m;
    if (m && i < m->polynomial_extrema.size()) {
      const auto [x, e] = m->polynomial_extrema[i];
      measured = format("%.4e", e) + " at " + format("%.5f", x);
      measured_agrees = format("%.3e", e) == peaks[i].value && format("%.4f", x) == peaks[i].where;
    }
    if (i >= p.extrema.size() || p.extrema.size() != std::size(peaks)) {
      rows.push_back({figure, stated, measured,
                      format("%.0f extrema found", static_cast<double>(p.extrema.size())), false, false,
                      "Sollya"});
      continue;
    }
    const Point& e = p.extrema[i];
    // The peak is at least |e| at the located point and at most the supnorm;
    // the located point is the certified extremum if it lies in that one's
    // isolating interval.
    const bool isolated = i < p.critical.size() && p.critical[i].lo <= e.x && e.x <= p.critical[i].hi;
    rows.push_back({figure, stated, measured, format("%.6e", e.e.lo) + " at " + format("%.5f", e.x),
                    isolated && rounds_to("%.3e", e.e, peaks[i].value) &&
                        format("%.4f", e.x) == peaks[i].where && (e.e.lo > 0 || e.e.hi < 0) &&
                        measured_agrees,
                    false, coq});
  }
  std::vector<const char*> at{stated::polynomial_error_at_quarter_pi};
  for (const auto& v : stated::polynomial_error_beyond) at.push_back(v.value);
  for (std::size_t i = 0; i < at.size(); ++i) {
    const char* digits = i == 0 ? "%.3e" : "%.1e";
    if (i >= p.values.size()) {
      rows.push_back({"cos x - P(x) beyond the extrema", at[i], "-", "missing", false, false, "Sollya"});
      continue;
    }
    const Point& v = p.values[i];
    std::string measured = m ? "missing" : "-";
    bool measured_agrees = !m;
    if (m && (i == 0 || i - 1 < m->polynomial_beyond.size())) {
      const double e = i == 0 ? m->polynomial_at_quarter_pi : m->polynomial_beyond[i - 1].second;
      measured = format(i == 0 ? "%.4e" : "%.3e", e);
      measured_agrees = format(digits, e) == at[i];
    }
    rows.push_back({i == 0 ? "cos x - P(x) at pi/4" : "cos x - P(x) at " + format("%g", v.x), at[i], measured,
                    enclosure("%.6e", v.e), rounds_to(digits, v.e, at[i]) && measured_agrees, false, coq});
  }
  return rows;
}

namespace {

std::string proved_text(const ClaimResult& res) {
  return res.proved ? "every argument, " + std::to_string(res.intervals) + " x2 interval(s)"
                    : "REFUTED: " + res.detail;
}

// What flushing subnormals (FTZ, DAZ) changes: nothing where no step is
// tiny, and below that the same result with and without flushing down to
// each direction's threshold (tools/proof/flushing.h).  Proved on the
// flushed model, not measured: the unit tests run the kernel flushed.  Coq
// checks the results in each environment too under make proof (cosdf-prove
// --coq, proof/flushing.v.in, on its own model of flushing), not the claims
// that no step is tiny.
void flushing_rows(const Variant& v, ProofResults& r) {
  for (const auto& c : no_tiny_step_claims()) {
    const ClaimResult res = prove_no_tiny_step(v, c);
    r.rows.push_back({c.arguments + ", " + std::string(oracle::name(c.mode)), "no step tiny", "-",
                      proved_text(res), res.proved, false, "interval reasoning (C++)"});
    r.flushing.push_back({c, {}, res});
  }
  for (const auto& f : flushed_result_claims()) {
    ClaimResult all{true, 0, ""};
    for (const auto& e : f.in.environments) {
      const ClaimResult res = prove_in(v, f.claim, e);
      all.intervals += res.intervals;
      if (!res.proved && all.proved) all = {false, all.intervals, res.detail};
    }
    r.rows.push_back({f.claim.arguments + ", " + std::string(oracle::name(f.claim.mode)),
                      hex32(f.claim.want) + " " + f.in.name, "-", proved_text(all), all.proved, false,
                      "interval reasoning (C++); Coq under make proof"});
    r.flushing.push_back({f.claim, f.in.environments, all});
  }
}

} // namespace

std::string ProofRow::verdict() const {
  if (!pass) return "FAILS";
  if (informational) return "-";
  switch (basis) {
  case Basis::proof: return "proved";
  case Basis::kernel_comparison: return "checked";
  case Basis::measurement: return "agrees";
  }
  return "proved";
}

std::vector<std::string> ProofResults::failures() const {
  std::vector<std::string> f;
  if (!tool_failure.empty()) f.push_back("proof tools: " + tool_failure);
  for (const auto& r : rows)
    if (!r.pass) f.push_back("proof of " + r.figure + " fails");
  return f;
}

ProofResults run_proofs(const Variant& v, const std::filesystem::path& template_dir,
                        const std::filesystem::path& work_dir, const Kernel& kernel, const Measured* m) {
  ProofResults r;
  try {
    write_scripts(generate_scripts(v, template_dir), work_dir);
    r.certificates = certify(work_dir);
  } catch (const std::exception& e) {
    r.tool_failure = e.what();
  }
  auto& rows = r.rows;
  r.kernel = check_kernel(v, kernel);
  rows.push_back(coefficient_row(r.kernel, kernel.source));
  rows.push_back(evaluation_row(r.kernel));
  if (r.tool_failure.empty()) {
    const Certificates& c = r.certificates;
    const auto poly_rows = polynomial_rows(c.polynomial, m);
    rows.insert(rows.end(), poly_rows.begin(), poly_rows.end());
    // The ulp figures use the bound on |P(x) - cos x| that Coq checks
    // (polynomial_error.v): the supremum norm's upper end to ten digits.
    const double poly = polynomial_bound(c.polynomial.supnorm.hi).value;
    for (const Mode mode : oracle::all_modes) {
      const double sum_error = c.rounding[mode].magnitude();
      const bool nearest = mode == Mode::nearest;
      rows.push_back({"sum - P(x), " + std::string(oracle::name(mode)),
                      nearest ? stated::sum_error_nearest_text : stated::sum_error_directed_text, "-",
                      enclosure("%.4e", c.rounding[mode]),
                      sum_error <= (nearest ? stated::sum_error_nearest : stated::sum_error_directed), false,
                      "Gappa; Coq (make proof)"});
      // |sum - cos x| <= E = sup |cos - P| + |sum - P|, and cos x lies in
      // [1/2, 1], where binary32 values are 2^-24 = 1 ulp apart.  In round
      // to nearest a sum up to 1 rounds to within half an ulp, so the result
      // is within 1/2 + E/ulp of cos x; a sum above 1 (by less than E, far
      // below the midpoint 1 + 2^-24) rounds to 1, nearer still.  A result
      // other than the correctly rounded one needs a midpoint between sum
      // and cos x, so cos x within E of it.  In a directed mode a result
      // other than the correctly rounded one needs a binary32 value between
      // them instead; with E below half an ulp there is at most one, and the
      // result is the neighbour of the correctly rounded one.  Coq checks
      // these statements for the kernel's sum with the figures as printed,
      // rounded upward (proof/binary32_result.v, kernel_result.v.in).
      const double distance = up(up(poly + sum_error) * 0x1p24);
      if (nearest) {
        r.midpoint_distance_ulp = distance;
        r.result_error_ulp = up(0.5 + distance);
      } else {
        r.boundary_distance_ulp[mode] = distance;
      }
    }
    const double max_ulp = m ? m->max_ulp : 0;
    const double max_distance = m ? m->max_misrounded_distance : 0;
    const std::string derived = "rounded upward (C++); Coq (make proof)";
    rows.push_back({"error of the result, nearest", stated::result_error_text,
                    m ? format("%.5f ulp", max_ulp) : "-", "<= " + decimal_up(r.result_error_ulp, 7) + " ulp",
                    r.result_error_ulp <= stated::result_error_ulp && max_ulp <= r.result_error_ulp, false,
                    derived});
    rows.push_back(
        {"misrounded cos x: distance from a midpoint", stated::midpoint_distance_text,
         m ? format("%.5f ulp", max_distance) : "-", "<= " + decimal_up(r.midpoint_distance_ulp, 7) + " ulp",
         r.midpoint_distance_ulp <= stated::midpoint_distance_ulp && max_distance <= r.midpoint_distance_ulp,
         false, derived});
    for (const Mode mode : oracle::directed_modes) {
      rows.push_back({std::string(oracle::name(mode)) + ": misrounded cos x, distance to a float",
                      "(not stated)", "-", "<= " + decimal_up(r.boundary_distance_ulp[mode], 7) + " ulp",
                      r.boundary_distance_ulp[mode] < 0.5, true, derived});
    }
  }
  for (const auto& claims : {stated_thresholds(), directed_thresholds()}) {
    for (const auto& c : claims) {
      const ClaimResult res = prove(v, c);
      const std::string want = c.want == 0x7FC00000 ? "NaN" : hex32(c.want);
      // In a direction the arithmetic does not honour the kernel gives
      // round-to-nearest bits, which say nothing about the claim.
      const bool skipped = m && !m->directions[c.mode];
      const std::string measured = !m ? "-" : skipped ? "skipped (not honoured)" : measure(m->kernel, c);
      // Coq checks the claim too under make proof (cosdf-prove --coq,
      // proof/thresholds.v.in): at a single argument by computation, over a
      // range for every argument by the interval checker of
      // proof/binary64_intervals.v.  The row names it as where to look: the
      // rows are made before any Coq check runs.
      rows.push_back({c.arguments + ", " + std::string(oracle::name(c.mode)), want, measured,
                      res.proved ? "every argument, " + std::to_string(res.intervals) + " x2 interval(s)"
                                 : "REFUTED: " + res.detail,
                      res.proved && (!m || skipped || measured.rfind(want, 0) == 0), false,
                      checked_by_coq(c) ? "interval reasoning (C++); Coq under make proof"
                                        : "interval reasoning (C++)"});
      r.thresholds.emplace_back(c, res);
    }
  }
  flushing_rows(v, r);
  return r;
}

tools::Section figures_section(const ProofResults& r, const std::vector<ProofRow>& measured_only) {
  tools::Section s{
      "Stated, measured and proved",
      "each figure as stated, as the sweeps measured it, and as proved for every binary64\n"
      "argument (Sollya's certified supremum norm and root isolation, Gappa for the rounding\n"
      "errors of the fixed evaluation order, exact interval reasoning for the thresholds), with\n"
      "what checked each; last, what only measurement speaks to"};
  if (!r.tool_failure.empty()) s.say("PROOF TOOLS FAILED: " + r.tool_failure, true);
  auto& t = s.table({{"figure", -61},
                     {"stated", -25},
                     {"measured", -25},
                     {"proved", -45},
                     {"verdict", -8},
                     {"checked by", 0}});
  for (const auto* rows : {&r.rows, &measured_only})
    for (const auto& row : *rows)
      t.rows.push_back(
          {{row.figure, row.stated, row.measured, row.proved, row.verdict(), row.checked_by}, !row.pass});
  if (!r.flushing.empty())
    s.say("Flushing subnormals (tools/proof/flushing.h): where no step is tiny FTZ and DAZ change nothing;\n"
          "below, a result \"in all 6\" holds with neither, FTZ, DAZ and both, FTZ judging tininess after\n"
          "rounding (x86) and before it (Arm), so there flushing changes no result either.");
  s.failures = r.failures();
  for (const auto& row : measured_only)
    if (!row.pass) s.failures.push_back(row.figure + " disagrees");
  s.summary["proofs"] = proofs_json(r);
  return s;
}

nlohmann::json proofs_json(const ProofResults& r) {
  nlohmann::json j;
  j["pass"] = r.failures().empty();
  j["kernel"] = {{"coefficients_failure", r.kernel.coefficients_failure},
                 {"results_compared", r.kernel.compared},
                 {"results_differing", r.kernel.mismatches.size()}};
  if (!r.tool_failure.empty()) j["tool_failure"] = r.tool_failure;
  const auto& p = r.certificates.polynomial;
  j["poly_supnorm"] = {p.supnorm.lo, p.supnorm.hi};
  for (const auto& e : p.extrema) j["poly_extrema"].push_back({{"x", e.x}, {"error", {e.e.lo, e.e.hi}}});
  for (const auto& e : p.values) j["poly_values"].push_back({{"x", e.x}, {"error", {e.e.lo, e.e.hi}}});
  for (const Mode m : oracle::all_modes)
    j["sum_minus_p"][std::string(oracle::name(m))] = {r.certificates.rounding[m].lo,
                                                      r.certificates.rounding[m].hi};
  j["result_error_ulp_nearest"] = r.result_error_ulp;
  j["midpoint_distance_ulp_nearest"] = r.midpoint_distance_ulp;
  for (const Mode m : oracle::directed_modes)
    j["boundary_distance_ulp"][std::string(oracle::name(m))] = r.boundary_distance_ulp[m];
  for (const auto& [c, res] : r.thresholds)
    j["thresholds"].push_back({{"arguments", c.arguments},
                               {"mode", std::string(oracle::name(c.mode))},
                               {"result", c.want == 0x7FC00000 ? "NaN" : hex32(c.want)},
                               {"proved", res.proved},
                               {"x2_intervals", res.intervals},
                               {"detail", res.detail}});
  for (const auto& f : r.flushing) {
    nlohmann::json environments = nlohmann::json::array();
    for (const auto& e : f.environments) environments.push_back(e.describe());
    j["flushing"].push_back(
        {{"arguments", f.claim.arguments},
         {"mode", std::string(oracle::name(f.claim.mode))},
         {"claim", f.environments.empty() ? "no step tiny" : "result " + hex32(f.claim.want)},
         {"environments", environments},
         {"proved", f.result.proved},
         {"x2_intervals", f.result.intervals},
         {"detail", f.result.detail}});
  }
  for (const auto& row : r.rows)
    j["rows"].push_back({{"figure", row.figure},
                         {"stated", row.stated},
                         {"measured", row.measured},
                         {"proved", row.proved},
                         {"checked_by", row.checked_by},
                         {"verdict", row.pass ? row.verdict() : "fails"}});
  return j;
}

} // namespace cosdf::proof
