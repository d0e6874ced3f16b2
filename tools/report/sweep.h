// The two measured sweeps: every binary32 argument in [-pi/4, pi/4] in all
// four rounding directions (bit-exactness against the emulated oracle, x
// against -x, and accuracy in round to nearest), and a seeded sample of
// binary64 arguments uniform on [-pi/4, pi/4] (accuracy, and bits in round to
// nearest).  Work is handed out in chunks to all threads.
#ifndef COSDF_REPORT_SWEEP_H
#define COSDF_REPORT_SWEEP_H

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace cosdf::report {

// Upper edges of the |error| histogram, in ulps; a last bin holds the rest.
inline constexpr std::array<double, 10> histogram_edges{0.1,  0.2, 0.3,    0.4,   0.45,
                                                        0.49, 0.5, 0.5005, 0.501, 1.0};
inline constexpr int curve_bins = 512; // x bins over [0, pi/4] for the error plot

struct Accuracy {
  std::uint64_t arguments = 0;
  std::uint64_t misrounded = 0;
  double max_ulp = 0;                 // largest |error| in ulps
  std::uint64_t max_ulp_argument = 0; // its bits (binary32 or binary64)
  double max_misrounded_distance = 0; // largest |error| - 1/2 of a misrounded result
  std::array<std::uint64_t, histogram_edges.size() + 1> histogram{};
  std::array<double, curve_bins> curve_min, curve_max; // signed error per x bin; empty: min > max

  Accuracy() {
    curve_min.fill(HUGE_VAL);
    curve_max.fill(-HUGE_VAL);
  }

  void record(double x, std::uint64_t bits, double error, bool correctly_rounded, std::uint64_t weight);
  void merge(const Accuracy& other);
};

struct Mismatch {
  std::uint64_t x_bits;
  std::string what; // direction or "symmetry"
  std::uint32_t got, want;
};

struct Binary32Sweep {
  std::uint64_t arguments = 0;                      // both signs
  std::array<std::uint64_t, 4> oracle_mismatches{}; // per direction, in oracle::all_modes order
  std::uint64_t symmetry_mismatches = 0;
  Accuracy accuracy;
  std::vector<Mismatch> examples; // the first few mismatches
};

struct Binary64Sample {
  std::uint64_t oracle_mismatches = 0; // round to nearest
  Accuracy accuracy;
  std::vector<Mismatch> examples;
};

// The largest binary32 value below pi/4.
inline constexpr std::uint32_t last_binary32 = 0x3F490FDA;

// Positive binary32 values from first_bits to last_bits, every stride-th
// one, each with its negation; stride 1 over the default range is every
// binary32 argument in [-pi/4, pi/4].
struct SweepPlan {
  std::uint32_t first_bits = 0;
  std::uint32_t last_bits = last_binary32;
  std::uint32_t stride = 1;
  std::uint64_t samples = 100'000'000;
  std::uint64_t seed = 20261222;
  unsigned threads = 1;
};

struct SweepResults {
  Binary32Sweep binary32;
  Binary64Sample binary64;
};

SweepResults run_sweeps(const SweepPlan& plan);

} // namespace cosdf::report

#endif
