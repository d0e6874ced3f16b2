// The stated edge cases, as argument and result bit patterns in round to
// nearest.  Each row is checked against the kernel and against the oracle,
// so a fault in either transcription of the coefficients shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "bits.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

constexpr std::uint32_t nan_result = 0x7FC00000; // any NaN matches

struct EdgeCase {
  const char* what;
  std::uint64_t x;
  std::uint32_t want;
};

constexpr EdgeCase edge_cases[] = {
    {"+0", 0x0000000000000000, 0x3F800000},
    {"-0", 0x8000000000000000, 0x3F800000},
    {"smallest subnormal", 0x0000000000000001, 0x3F800000},
    {"largest argument giving 1.0", 0x3F300000017CE85F, 0x3F800000},
    {"next argument", 0x3F300000017CE860, 0x3F7FFFFF},
    {"0.1", 0x3FB999999999999A, 0x3F7EB898},
    {"0.5", 0x3FE0000000000000, 0x3F60A940},
    {"pi/4", 0x3FE921FB54442D18, 0x3F3504F3},
    {"1, one above the correctly rounded cos 1", 0x3FF0000000000000, 0x3F0A5141},
    {"10", 0x4024000000000000, 0x44B1411D},
    {"largest argument with a finite result", 0x410E2D8401CF2F5F, 0x7F7FFFFF},
    {"next argument overflows", 0x410E2D8401CF2F60, 0x7F800000},
    {"largest argument below 2^512", 0x5FEFFFFFFFFFFFFF, 0x7F800000},
    {"2^512: x*x overflows, -inf + inf", 0x5FF0000000000000, nan_result},
    {"largest finite", 0x7FEFFFFFFFFFFFFF, nan_result},
    {"+inf", 0x7FF0000000000000, nan_result},
    {"quiet NaN", 0x7FF8000000000000, nan_result},
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class EdgeCases : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCases, KernelAndOracleGiveTheStatedBits) {
  const EdgeCase& c = GetParam();
  const float want = as_float(c.want);
  for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
    const double x = as_double(c.x ^ sign);
    EXPECT_TRUE(same_result(__cosdf(x), want))
        << c.what << ": " << mismatch(x, Mode::nearest, __cosdf(x), want);
    const float oracle = cosdf::oracle::mpfr_cosdf(x, Mode::nearest);
    EXPECT_TRUE(same_result(oracle, want))
        << c.what << " (oracle): " << mismatch(x, Mode::nearest, oracle, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Stated, EdgeCases, testing::ValuesIn(edge_cases));

TEST(EdgeCases, ResultJustBeyondTheOneThresholdIsTheFloatBelowOne) {
  // Both sides of the 2^-12 threshold, by construction rather than by table.
  const double last_one = as_double(0x3F300000017CE85F);
  EXPECT_EQ(bits(__cosdf(last_one)), 0x3F800000u);
  EXPECT_EQ(bits(__cosdf(std::nextafter(last_one, 1.0))), bits(std::nextafter(1.0f, 0.0f)));
}

TEST(EdgeCases, TenIsExactly1418_0347900390625) { EXPECT_EQ(__cosdf(10.0), 1418.0347900390625f); }

} // namespace
