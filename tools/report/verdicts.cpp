/*
 * Turns the sweep's misrounding counts into three table rows, each with its numbers and its
 * ready-to-print text. The binary64 fraction is judged twice, against the stated figure and
 * against a prediction from the polynomial's mean error, while the binary32 fraction is only
 * reported. An empty sweep gives a fraction of 0 rather than a division by zero.
 */
#include "verdicts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stated_accuracy.h"
#include "text_format.h"

namespace cosdf::report {
namespace {

using tools::format;

Verdict verdict(bool agrees) { return agrees ? Verdict::agrees : Verdict::disagrees; }

// Leaves tolerance, verdict and both texts to the caller; an unset verdict would read as agrees.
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

// For stated 0.0006 and n = 10^6 this is 0.00009 + 4 * 0.0000245, about 0.00019. Taking n = 0 as 1
// keeps the quotient finite.
double fraction_tolerance(double stated, std::uint64_t n) {
  return 0.15 * stated +
         4 * std::sqrt(stated * (1 - stated) / static_cast<double>(std::max<std::uint64_t>(n, 1)));
}

std::vector<Row> stated_vs_measured(const PolynomialError& poly, const SweepResults& s) {
  std::vector<Row> rows;
  const Accuracy &a32 = s.binary32.accuracy, &a64 = s.binary64.accuracy;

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
    // The factor 2^24 is 1 / ulp for results in [0.5, 1): a mean error of 3.6e-11 predicts about
    // 0.0006.
    const double predicted = poly.mean_abs * 0x1p24;
    const double sigma =
        std::sqrt(predicted * (1 - predicted) / std::max(static_cast<double>(a64.arguments), 1.0));
    Row r =
        row("  the same, against mean |cos x - P(x)| / ulp", "within 4 sigma", predicted, f64, "fraction");
    // No 15 % allowance here, because the prediction is computed rather than rounded to one digit.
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
    // With no stated value there is nothing to compare, so this row can never disagree.
    r.verdict = Verdict::informational;
    r.stated_text = "(not stated)";
    r.measured_text = format("%.4f %%", 100 * f32);
    rows.push_back(r);
  }
  return rows;
}

} // namespace cosdf::report
