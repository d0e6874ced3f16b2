#include "polynomial.h"

#include <algorithm>
#include <cmath>

#include "reference_cos.h"
#include "stated_accuracy.h"

namespace cosdf::report {
namespace {

// The extremum of sign * e on [a, b], by golden-section search.
std::pair<double, double> refine(double a, double b, double sign) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 100 && b - a > 1e-15; ++i) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (sign * oracle::polynomial_error(c) > sign * oracle::polynomial_error(d))
      b = d;
    else
      a = c;
  }
  const double x = (a + b) / 2;
  return {x, oracle::polynomial_error(x)};
}

} // namespace

PolynomialError analyse_polynomial(int grid_points, double from, double to) {
  PolynomialError p;
  for (int i = 0; i <= grid_points; ++i) {
    const double x = from + (to - from) * i / grid_points;
    p.curve.emplace_back(x, oracle::polynomial_error(x));
  }
  for (int i = 1; i < grid_points; ++i) {
    const double left = p.curve[i].second - p.curve[i - 1].second;
    const double right = p.curve[i + 1].second - p.curve[i].second;
    if ((left > 0 && right <= 0) || (left < 0 && right >= 0))
      p.extrema.push_back(refine(p.curve[i - 1].first, p.curve[i + 1].first, left > 0 ? 1.0 : -1.0));
  }
  for (int i = 1; i <= grid_points; ++i)
    p.mean_abs += (std::fabs(p.curve[i - 1].second) + std::fabs(p.curve[i].second)) / (2.0 * grid_points);
  p.at_quarter_pi = oracle::polynomial_error(quarter_pi);
  // The maximum is taken at an end or at a refined interior extremum.  The
  // grid's own maximum is the safety net: an extremum that the sign test
  // missed (two within one grid step) can leave the refined figure below a
  // value the grid has already seen, and then the grid's value stands.
  p.max_abs = std::max(std::fabs(p.curve.front().second), std::fabs(p.curve.back().second));
  for (const auto& [x, e] : p.extrema) p.max_abs = std::max(p.max_abs, std::fabs(e));
  for (const auto& [x, e] : p.curve) p.max_abs = std::max(p.max_abs, std::fabs(e));
  for (const auto& v : stated::polynomial_error_beyond)
    p.beyond.emplace_back(v.x, oracle::polynomial_error(v.x));
  return p;
}

} // namespace cosdf::report
