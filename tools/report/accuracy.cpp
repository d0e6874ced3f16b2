#include "accuracy.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "domain.h"
#include "vector_clone.h"

namespace cosdf::report {

Accuracy::Accuracy() {
  curve_min.fill(HUGE_VAL);
  curve_max.fill(-HUGE_VAL);
}

namespace {

constexpr std::uint64_t magnitude_bits = 0x7FFFFFFFFFFFFFFF;

// An encoding of a double whose signed integer order is the value's order
// (negative values get their magnitude bits flipped), and back.
std::int64_t ordered(double d) {
  const auto b = std::bit_cast<std::int64_t>(d);
  return b ^ ((b >> 63) & static_cast<std::int64_t>(magnitude_bits));
}
double unordered(std::int64_t o) {
  return std::bit_cast<double>(o ^ ((o >> 63) & static_cast<std::int64_t>(magnitude_bits)));
}

} // namespace

int curve_bin(double x) {
  return std::min(curve_bins - 1, static_cast<int>(std::fabs(x) / quarter_pi * curve_bins));
}

namespace {

// How many of flags[from..to) are true, summed as their bytes (0 or 1):
// a sum of bools does not vectorise.
inline std::uint64_t count_true(const bool* flags, std::size_t from, std::size_t to) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(flags);
  std::uint64_t c = 0;
  for (std::size_t k = from; k < to; ++k) c += bytes[k];
  return c;
}

// Loops without branches over the block, so that they vectorise; the curve
// walks runs of equal bins (the binary32 sweep's arguments ascend, so a
// block spans few bins, found by bisection).  A free function: Clang clones
// no member functions.
COSDF_VECTOR_CLONES void tally(Accuracy& a, const double* xs, const double* errors,
                               const bool* correctly_rounded, std::size_t n, std::uint64_t weight,
                               bool binary32) {
  // Maxima as integer maxima of encodings, which vectorise where
  // floating-point maxima do not (they must keep NaN's order).
  std::int64_t top_bits = 0;
  for (std::size_t k = 0; k < n; ++k)
    top_bits = std::max(top_bits,
                        std::bit_cast<std::int64_t>(errors[k]) & static_cast<std::int64_t>(magnitude_bits));
  const std::uint64_t wrong = n - count_true(correctly_rounded, 0, n);
  const double top = n ? std::bit_cast<double>(top_bits) : -1;
  a.arguments += weight * n;
  a.misrounded += weight * wrong;
  if (wrong) // rare: most blocks have no misrounded result
    for (std::size_t k = 0; k < n; ++k)
      if (!correctly_rounded[k])
        a.max_misrounded_distance = std::max(a.max_misrounded_distance, std::fabs(errors[k]) - 0.5);
  if (top > a.max_ulp) {
    std::size_t k = 0;
    while (std::fabs(errors[k]) != top) ++k; // the first one, as an argument-order scan finds it
    a.max_ulp = top;
    a.max_ulp_argument = binary32 ? std::bit_cast<std::uint32_t>(static_cast<float>(xs[k]))
                                  : std::bit_cast<std::uint64_t>(xs[k]);
  }
  // Bin i holds edges[i-1] <= |error| < edges[i]: count those at or above
  // each edge (none above the block's largest).
  std::array<std::uint64_t, histogram_edges.size()> at_least{};
  for (std::size_t i = 0; i < histogram_edges.size() && histogram_edges[i] <= top; ++i) {
    std::uint64_t c = 0;
    for (std::size_t k = 0; k < n; ++k) c += std::fabs(errors[k]) >= histogram_edges[i];
    at_least[i] = c;
  }
  a.histogram[0] += weight * (n - at_least[0]);
  for (std::size_t i = 1; i < histogram_edges.size(); ++i)
    a.histogram[i] += weight * (at_least[i - 1] - at_least[i]);
  a.histogram.back() += weight * at_least.back();

  for (std::size_t k = 0; k < n;) {
    const int bin = curve_bin(xs[k]);
    std::size_t end = k + 1;
    if (binary32) // ascending magnitudes
      end = static_cast<std::size_t>(
          std::partition_point(xs + k, xs + n, [bin](double x) { return curve_bin(x) == bin; }) - xs);
    else
      while (end < n && curve_bin(xs[end]) == bin) ++end;
    std::int64_t lo = ordered(a.curve_min[bin]), hi = ordered(a.curve_max[bin]);
    for (std::size_t j = k; j < end; ++j) {
      lo = std::min(lo, ordered(errors[j]));
      hi = std::max(hi, ordered(errors[j]));
    }
    const std::uint64_t bin_wrong = (end - k) - count_true(correctly_rounded, k, end);
    a.curve_min[bin] = unordered(lo);
    a.curve_max[bin] = unordered(hi);
    a.curve_arguments[bin] += weight * (end - k);
    a.curve_misrounded[bin] += weight * bin_wrong;
    k = end;
  }
}

} // namespace

void Accuracy::record(const double* xs, const double* errors, const bool* correctly_rounded, std::size_t n,
                      std::uint64_t weight, bool binary32) {
  tally(*this, xs, errors, correctly_rounded, n, weight, binary32);
}

void Accuracy::merge(const Accuracy& o) {
  arguments += o.arguments;
  misrounded += o.misrounded;
  max_misrounded_distance = std::max(max_misrounded_distance, o.max_misrounded_distance);
  if (o.max_ulp > max_ulp || (o.max_ulp == max_ulp && o.max_ulp_argument < max_ulp_argument)) {
    max_ulp = o.max_ulp;
    max_ulp_argument = o.max_ulp_argument;
  }
  for (std::size_t i = 0; i < histogram.size(); ++i) histogram[i] += o.histogram[i];
  for (int i = 0; i < curve_bins; ++i) {
    curve_min[i] = std::min(curve_min[i], o.curve_min[i]);
    curve_max[i] = std::max(curve_max[i], o.curve_max[i]);
    curve_arguments[i] += o.curve_arguments[i];
    curve_misrounded[i] += o.curve_misrounded[i];
  }
}

} // namespace cosdf::report
