// The stated figures that only measurement speaks to, beside their measured
// values, with a verdict per row: the fraction of misrounded results.  Every
// other stated figure is proved, and its row (tools/proof/results.h) holds
// the measured value and checks it too.
#ifndef COSDF_REPORT_VERDICTS_H
#define COSDF_REPORT_VERDICTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "polynomial.h"
#include "sweep.h"

namespace cosdf::report {

enum class Verdict { agrees, disagrees, informational };

struct Row {
  std::string figure;
  std::string relation; // how stated and measured compare: "at most", "about", "rounds to", or "none"
  std::optional<double> stated;
  double measured = 0;
  std::string unit;                // "fraction"
  std::optional<double> tolerance; // allowed |measured - stated|, where one applies
  Verdict verdict = Verdict::agrees;
  std::string stated_text, measured_text; // for the printed table
};

// The stated fraction s of misrounded uniform arguments ("about 0.06 %", one
// digit) agrees with misrounded of n when they differ by at most 15 % of s
// plus four standard deviations of a sample of n at rate s: a correct
// kernel passes on any seed and any sample size, a rate off by a factor of
// two fails from about 10^6 samples on.
double fraction_tolerance(double stated, std::uint64_t n);

std::vector<Row> stated_vs_measured(const PolynomialError& poly, const SweepResults& s);

} // namespace cosdf::report

#endif
