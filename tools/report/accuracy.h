// Accuracy figures of round-to-nearest results against the true cosine:
// the largest error in ulps and its argument, the misrounded fraction, a
// histogram of |error|, and per |x| bin the error's range and the count of
// misrounded results.  Filled block by block from the judge's verdicts.
#ifndef COSDF_REPORT_ACCURACY_H
#define COSDF_REPORT_ACCURACY_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace cosdf::report {

// Upper edges of the |error| histogram, in ulps; a last bin holds the rest.
inline constexpr std::array<double, 10> histogram_edges{0.1,  0.2, 0.3,    0.4,   0.45,
                                                        0.49, 0.5, 0.5005, 0.501, 1.0};
inline constexpr int curve_bins = 512; // |x| bins over [0, pi/4] for the error plot

struct Accuracy {
  std::uint64_t arguments = 0;
  std::uint64_t misrounded = 0;
  double max_ulp = 0;                 // largest |error| in ulps
  std::uint64_t max_ulp_argument = 0; // its bits (binary32 or binary64)
  double max_misrounded_distance = 0; // largest |error| - 1/2 of a misrounded result
  std::array<std::uint64_t, histogram_edges.size() + 1> histogram{};
  std::array<double, curve_bins> curve_min, curve_max; // signed error per |x| bin; empty: min > max
  std::array<std::uint64_t, curve_bins> curve_arguments{}, curve_misrounded{};

  Accuracy();

  // n results for the arguments xs, with their signed errors and whether
  // each is correctly rounded, each counted weight times.  binary32: the
  // arguments are binary32 values in ascending order (their bits are
  // recorded as binary32).
  void record(const double* xs, const double* errors, const bool* correctly_rounded, std::size_t n,
              std::uint64_t weight, bool binary32);
  void merge(const Accuracy& other);
};

// The |x| bin of an argument.
int curve_bin(double x);

} // namespace cosdf::report

#endif
