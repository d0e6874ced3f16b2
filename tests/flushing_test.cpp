// The kernel run with subnormals flushed (FTZ, DAZ, both) against the model
// of the flushed evaluation that the proofs reason about
// (tools/proof/flushing.h): on the discriminating arguments, the edge cases
// and the arguments around each proved threshold, through __cosdf and every
// batch path, in every direction.  The model must also differ from the MPFR
// oracle's IEEE evaluation just below each directed threshold and nowhere
// at or above it, as the conformance checker's thresholds say.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bits.h"
#include "cosdf_batch_shapes.h"
#include "cosdf_fp_environment.h"
#include "discriminating_data.h"
#include "flushing.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "scoped_flushing.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

constexpr int ftz = COSDF_FLUSHES_SUBNORMAL_RESULTS, daz = COSDF_ZEROES_SUBNORMAL_OPERANDS;

std::vector<double> arguments() {
  std::vector<std::uint64_t> b;
  for (const char* path : {COSDF_DISCRIMINATING_DATA, COSDF_EDGE_CASE_DATA})
    for (const auto& c : load_discriminating(path)) b.push_back(c.x_bits);
  // The checker's bounds, and where the IEEE result leaves 1.0 downward and
  // toward zero, the lower ends of the bands that flushing changes there
  // (proved in tools/proof/flushing.cpp).
  std::vector<std::uint64_t> thresholds{COSDF_NO_TINY_STEP_FROM, 0x1E60000000000000, 0x1E6BB67AE8584CAB};
  for (const int modes : {ftz, daz, ftz | daz})
    for (int m = COSDF_UPWARD; m <= COSDF_TOWARDZERO; ++m)
      thresholds.push_back(cosdf_flushing_threshold(m, modes));
  for (const std::uint64_t t : thresholds)
    for (std::uint64_t d = 0; d < 5; ++d) b.push_back(t - 2 + d);
  // Subnormal arguments, which DAZ reads as zero.
  for (const std::uint64_t s : {std::uint64_t{1}, std::uint64_t{0x000FFFFFFFFFFFFF}}) b.push_back(s);
  std::vector<double> xs;
  for (const std::uint64_t x : b) {
    xs.push_back(as_double(x));
    xs.push_back(-as_double(x));
  }
  return xs;
}

class Flushed : public testing::TestWithParam<int> {};

TEST_P(Flushed, KernelGivesTheFlushedModelsBits) {
  const int modes = GetParam();
  if (!ScopedFlushing::available(modes))
    GTEST_SKIP() << "cannot set only " << cosdf_subnormal_modes_text(modes);
  const cosdf::proof::Environment model{(modes & ftz) != 0, (modes & daz) != 0,
                                        ScopedFlushing::tiny_before_rounding()
                                            ? cosdf::proof::Tininess::before_rounding
                                            : cosdf::proof::Tininess::after_rounding};
  const std::vector<double> xs = arguments();
  const std::size_t n = xs.size();
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  const std::size_t path_count = cosdf_checked_paths(paths);
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    std::vector<float> want(n), ieee(n), scalar(n), batch(n * path_count);
    for (std::size_t i = 0; i < n; ++i) {
      want[i] = cosdf::proof::flushed_cosdf(cosdf::proof::Variant{}, xs[i], m, model);
      ieee[i] = cosdf::oracle::mpfr_cosdf(xs[i], m);
    }
    int seen = 0;
    {
      // Nothing but the kernel runs flushed: the model's MPFR and the test's
      // own comparisons would read subnormals as zero too.
      ScopedFlushing flushing(modes);
      seen = cosdf_subnormal_modes();
      for (std::size_t i = 0; i < n; ++i) scalar[i] = __cosdf(xs[i]);
      for (std::size_t p = 0; p < path_count; ++p) paths[p].run(xs.data(), batch.data() + p * n, n);
    }
    ASSERT_EQ(seen, modes) << "the processor did not take " << cosdf_subnormal_modes_text(modes);
    const std::uint64_t threshold = cosdf_flushing_threshold(static_cast<int>(m), modes);
    int wrong = 0, changed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string where = mismatch(xs[i], m, scalar[i], want[i]);
      if (!same_result(scalar[i], want[i]) && ++wrong <= 10) ADD_FAILURE() << "__cosdf: " << where;
      for (std::size_t p = 0; p < path_count; ++p)
        if (!same_result(batch[p * n + i], want[i]) && ++wrong <= 10)
          ADD_FAILURE() << paths[p].name << ": " << mismatch(xs[i], m, batch[p * n + i], want[i]);
      if (same_result(want[i], ieee[i])) continue;
      ++changed;
      EXPECT_LT(bits(xs[i]) & ~(std::uint64_t{1} << 63), threshold)
          << "flushing changes the result at or above the checker's threshold: "
          << mismatch(xs[i], m, want[i], ieee[i]);
    }
    EXPECT_EQ(wrong, 0) << "results differing from the flushed model, " << name(m);
    if (m == Mode::nearest) {
      EXPECT_EQ(changed, 0);
      continue;
    }
    // The threshold is sharp: just below it flushing changes the result.
    const double below = as_double(threshold - 1);
    EXPECT_FALSE(same_result(cosdf::proof::flushed_cosdf(cosdf::proof::Variant{}, below, m, model),
                             cosdf::oracle::mpfr_cosdf(below, m)))
        << "x = " << hex_bits(below) << " " << name(m);
  }
}

INSTANTIATE_TEST_SUITE_P(EachMode, Flushed, testing::Values(ftz, daz, ftz | daz), [](const auto& info) {
  return std::string(info.param == ftz ? "FTZ" : info.param == daz ? "DAZ" : "FTZ_and_DAZ");
});

} // namespace
