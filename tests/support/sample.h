// Seeded arguments for sampled comparisons.  COSDF_TEST_SEED replaces the
// default seed, so a run can cover arguments no earlier run has seen.
#ifndef COSDF_TESTS_SAMPLE_H
#define COSDF_TESTS_SAMPLE_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "domain.h"

namespace cosdf::test {

inline std::uint64_t test_seed() {
  const char* s = std::getenv("COSDF_TEST_SEED");
  return s ? std::strtoull(s, nullptr, 0) : 0x5eed2026;
}

// Uniform on [-pi/4, pi/4]; log-uniform magnitudes from the smallest
// subnormal up to pi/4; log-uniform magnitudes from pi/4 up to the largest
// finite double.  Random signs throughout.
inline std::vector<double> sample_arguments(std::size_t per_kind, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uniform(-cosdf::quarter_pi, cosdf::quarter_pi);
  std::uniform_real_distribution<double> small_exponent(-1074.0, std::log2(cosdf::quarter_pi));
  std::uniform_real_distribution<double> large_exponent(std::log2(cosdf::quarter_pi), 1024.0);
  std::bernoulli_distribution negative;
  std::vector<double> xs;
  xs.reserve(3 * per_kind);
  const auto signed_pow2 = [&](double e) {
    const double m = std::exp2(e);
    return negative(rng) ? -m : m;
  };
  for (std::size_t i = 0; i < per_kind; ++i) xs.push_back(uniform(rng));
  for (std::size_t i = 0; i < per_kind; ++i) xs.push_back(signed_pow2(small_exponent(rng)));
  for (std::size_t i = 0; i < per_kind; ++i) {
    const double m = signed_pow2(large_exponent(rng));
    xs.push_back(std::isinf(m) ? std::copysign(0x1.fffffffffffffp1023, m) : m);
  }
  return xs;
}

} // namespace cosdf::test

#endif
