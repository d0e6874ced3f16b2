// The polynomial's own error e(x) = cos x - P(x), with P evaluated exactly:
// a curve over an interval (by default the domain [0, pi/4]), its interior
// extrema, and its values at pi/4 and beyond.
#ifndef COSDF_REPORT_POLYNOMIAL_H
#define COSDF_REPORT_POLYNOMIAL_H

#include <utility>
#include <vector>

#include "domain.h"

namespace cosdf::report {

struct PolynomialError {
  std::vector<std::pair<double, double>> curve;   // (x, e(x)) on a uniform grid
  std::vector<std::pair<double, double>> extrema; // interior local extrema of e
  double at_quarter_pi = 0;
  double max_abs = 0;                            // over the interval
  double mean_abs = 0;                           // mean |e| over the interval, by the trapezoidal rule
  std::vector<std::pair<double, double>> beyond; // (x, e(x)) at 0.8, 1, 1.5
};

PolynomialError analyse_polynomial(int grid_points, double from = 0, double to = quarter_pi);

} // namespace cosdf::report

#endif
