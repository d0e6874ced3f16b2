/*
 * Turns the polynomial's error figures and the two sweeps' accuracy totals into an ordered list of
 * rows that set stated constants beside measured values. Bounds go through at_most, which appends
 * its own row; figures given to a few digits go through rounded, which returns the row so that the
 * caller can add a position or replace the text before appending it. Misrounding rates from the
 * binary64 sample are held to a tolerance that shrinks as the sample grows.
 */
#include "verdicts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "stated_accuracy.h"
#include "text_format.h"

namespace cosdf::report {
namespace {

using tools::format;

// A stated "about" value agrees when the measured one rounds to it at the
// stated number of digits (printf conversion fmt).
bool rounds_to(const char* fmt, double measured, const char* stated) {
  // The comparison is of text, so a stated constant must be spelled exactly as fmt prints it: with
  // "%.4f", 0.39270 becomes "0.3927" and matches only that string.
  return format(fmt, measured) == stated;
}

Verdict verdict(bool agrees) { return agrees ? Verdict::agrees : Verdict::disagrees; }

Row row(std::string figure, std::string relation, std::optional<double> stated, double measured,
        std::string unit) {
  Row r;
  r.figure = std::move(figure);
  r.relation = std::move(relation);
  r.stated = stated;
  r.measured = measured;
  r.unit = std::move(unit);
  return r;
}

} // namespace

// For a stated rate of 0.0006 and n = 10^6 this is 0.00009 + 4 * 0.0000245, about 0.00019. An
// empty sample counts as one, which avoids dividing by zero. The rate must lie in [0, 1] or the
// root is NaN.
double fraction_tolerance(double stated, std::uint64_t n) {
  return 0.15 * stated +
         4 * std::sqrt(stated * (1 - stated) / static_cast<double>(std::max<std::uint64_t>(n, 1)));
}

std::vector<Row> stated_vs_measured(const PolynomialError& poly, const SweepResults& s) {
  std::vector<Row> rows;
  const auto at_most = [&](std::string figure, double bound, double measured, const char* unit,
                           const char* fmt, const char* stated_text) {
    Row r = row(std::move(figure), "at most", bound, measured, unit);
    // The unrounded value is compared, so a row can disagree although both texts look equal; a NaN
    // disagrees too.
    r.verdict = verdict(measured <= bound);
    r.stated_text = stated_text;
    r.measured_text = format(fmt, measured) + (*unit == 'u' ? " ulp" : "");
    rows.push_back(r);
  };
  // A figure given to a few digits agrees when the measured value rounds to it.
  const auto rounded = [&](std::string figure, const char* stated, const char* fmt, double measured) {
    Row r = row(std::move(figure), "rounds to", std::strtod(stated, nullptr), measured, "");
    r.verdict = verdict(rounds_to(fmt, measured, stated));
    r.stated_text = stated;
    r.measured_text = format("%.4e", measured);
    return r;
  };
  at_most("max |cos x - P(x)| on [0, pi/4]", stated::polynomial_error, poly.max_abs, "", "%.4e",
          stated::polynomial_error_text);
  const auto& peaks = stated::peaks;
  for (std::size_t i = 0; i < std::size(peaks); ++i) {
    const std::string figure = "extremum " + std::to_string(i + 1) + " of cos x - P(x)";
    Row r;
    // Extrema are paired with the stated peaks by index, so both lists must run in the same order.
    // A peak with no measured partner still gets a row, which disagrees.
    if (i < poly.extrema.size()) {
      const auto [x, e] = poly.extrema[i];
      r = rounded(figure, peaks[i].value, "%.3e", e);
      r.measured_at = x;
      r.measured_text += " at " + format("%.5f", x);
      // Value and position must both round to the stated ones.
      r.verdict = verdict(r.verdict == Verdict::agrees && rounds_to("%.4f", x, peaks[i].where));
    } else {
      r = row(figure, "rounds to", std::strtod(peaks[i].value, nullptr), std::nan(""), "");
      r.verdict = Verdict::disagrees;
      r.measured_text = "missing";
    }
    r.stated_at = std::strtod(peaks[i].where, nullptr);
    r.stated_text = std::string(peaks[i].value) + " at " + peaks[i].where;
    rows.push_back(r);
  }
  rows.push_back(
      rounded("cos x - P(x) at pi/4", stated::polynomial_error_at_quarter_pi, "%.3e", poly.at_quarter_pi));
  const auto& beyond = stated::polynomial_error_beyond;
  for (std::size_t i = 0; i < poly.beyond.size() && i < std::size(beyond); ++i) {
    const auto [x, e] = poly.beyond[i];
    Row r = rounded("cos x - P(x) at " + format("%g", x), beyond[i].value, "%.1e", e);
    // Shows two more digits than the comparison used.
    r.measured_text = format("%.3e", e);
    rows.push_back(r);
  }
  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;
  // The # flag keeps trailing zeros, so 0.5 prints as 0.50000.
  at_most("max error, binary32 arguments", stated::result_error_ulp, a32.max_ulp, "ulp", "%#.5g",
          stated::result_error_text);
  at_most("max error, binary64 sample", stated::result_error_ulp, a64.max_ulp, "ulp", "%#.5g",
          stated::result_error_text);
  const double worst_distance = std::max(a32.max_misrounded_distance, a64.max_misrounded_distance);
  at_most("misrounded cos x: distance from a midpoint", stated::midpoint_distance_ulp, worst_distance, "ulp",
          "%.5f", stated::midpoint_distance_text);
  // Changes only the wording of the row just appended; its verdict remains measured <= bound.
  rows.back().relation = "about, or less";

  // The fraction is also predicted independently: a uniform argument is
  // misrounded when a binary32 midpoint falls between cos x and P(x), with
  // probability |cos x - P(x)| / ulp, so the expected fraction is
  // mean |cos x - P(x)| / 2^-24.
  const double f64 =
      a64.arguments ? static_cast<double>(a64.misrounded) / static_cast<double>(a64.arguments) : 0.0;
  {
    Row r = row("not correctly rounded, uniform arguments", "about", stated::misrounded_fraction, f64,
                "fraction");
    r.tolerance = fraction_tolerance(stated::misrounded_fraction, a64.arguments);
    r.verdict = verdict(std::fabs(f64 - stated::misrounded_fraction) <= *r.tolerance);
    r.stated_text = stated::misrounded_fraction_text;
    r.measured_text = format("%.4f %%", 100 * f64) + format(" (+-%.4f)", 100 * *r.tolerance);
    rows.push_back(r);
  }
  {
    // On [0, pi/4] cos x lies in [1/2, 1], where binary32 spacing is 2^-24, so dividing by an ulp
    // is multiplying by 2^24: a mean of 3.6e-11 predicts about 0.0604 %.
    const double predicted = poly.mean_abs * 0x1p24;
    const double sigma =
        std::sqrt(predicted * (1 - predicted) / std::max(static_cast<double>(a64.arguments), 1.0));
    Row r =
        row("  the same, against mean |cos x - P(x)| / ulp", "within 4 sigma", predicted, f64, "fraction");
    // No 15 % allowance here, since the prediction is not a one-digit figure: at 10^8 samples and
    // a rate of 0.0006 this leaves about 0.001 %.
    r.tolerance = 4 * sigma;
    r.verdict = verdict(std::fabs(f64 - predicted) <= *r.tolerance);
    r.stated_text = format("%.4f %%", 100 * predicted);
    r.measured_text = format("%.4f %%", 100 * f64) + format(" (+-%.4f)", 100 * *r.tolerance);
    rows.push_back(r);
  }
  {
    const double f32 =
        a32.arguments ? static_cast<double>(a32.misrounded) / static_cast<double>(a32.arguments) : 0.0;
    Row r = row("not correctly rounded, binary32 arguments", "none", std::nullopt, f32, "fraction");
    // Binary32 arguments crowd towards zero instead of being uniform, so their rate is not
    // comparable with the stated one and gets no pass or fail.
    r.verdict = Verdict::informational;
    r.stated_text = "(not stated)";
    r.measured_text = format("%.4f %%", 100 * f32);
    rows.push_back(r);
  }
  return rows;
}

} // namespace cosdf::report
