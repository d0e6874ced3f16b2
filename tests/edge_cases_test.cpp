// The edge cases of data/edge_cases.txt (the stated results, and
// arguments whose evaluation meets subnormals), in every direction and for
// both signs.  Each case is checked against the kernel and against the
// oracle, so a fault in either transcription of the coefficients, or in the
// data, shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "bits.h"
#include "discriminating_data.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

TEST(EdgeCases, KernelAndOracleGiveTheListedBitsInEveryDirection) {
  const std::vector<DiscriminatingCase> cases = load_discriminating(COSDF_EDGE_CASE_DATA); // same format
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    for (const auto& c : cases)
      for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
        const double x = as_double(c.x_bits ^ sign);
        const float want = as_float(c.want(m)), got = __cosdf(x);
        EXPECT_TRUE(same_result(got, want)) << c.note << ": " << mismatch(x, m, got, want);
        const float oracle = cosdf::oracle::mpfr_cosdf(x, m);
        EXPECT_TRUE(same_result(oracle, want)) << c.note << " (oracle): " << mismatch(x, m, oracle, want);
      }
  }
}

TEST(EdgeCases, ResultJustBeyondTheOneThresholdIsTheFloatBelowOne) {
  // Both sides of the 2^-12 threshold, by construction rather than by table.
  const double last_one = as_double(0x3F300000017CE85F);
  EXPECT_EQ(bits(__cosdf(last_one)), 0x3F800000u);
  EXPECT_EQ(bits(__cosdf(std::nextafter(last_one, 1.0))), bits(std::nextafter(1.0f, 0.0f)));
}

TEST(EdgeCases, TenIsExactly1418_0347900390625) { EXPECT_EQ(__cosdf(10.0), 1418.0347900390625f); }

} // namespace
