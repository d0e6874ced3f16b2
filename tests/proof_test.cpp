// The threshold proofs are sharp: a claim that reaches one argument past a
// stated threshold must be refuted, at exactly that argument, and the result
// the refutation names must be the MPFR oracle's for that argument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

#include "bits.h"
#include "cosdf_fp_environment.h"
#include "flushing.h"
#include "mpfr_oracle.h"
#include "test_support.h"
#include "thresholds.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

struct FalseClaim {
  cosdf::proof::Claim claim;
  std::uint64_t refuted_at; // the argument just past the threshold
};

void PrintTo(const FalseClaim& c, std::ostream* os) { *os << c.claim.arguments << " " << name(c.claim.mode); }

const FalseClaim false_claims[] = {
    {{"|x| <= 0x3F300000017CE860", Mode::nearest, 0, 0x3F300000017CE860, 0x3F800000}, 0x3F300000017CE860},
    {{"0x410E2D8401CF2F5F <= |x| < 2^512", Mode::nearest, 0x410E2D8401CF2F5F, 0x5FEFFFFFFFFFFFFF, 0x7F800000},
     0x410E2D8401CF2F5F},
    {{"0x410E2D8401CF2F60 <= |x| <= 2^512", Mode::nearest, 0x410E2D8401CF2F60, 0x5FF0000000000000,
      0x7F800000},
     0x5FF0000000000000},
    {{"0 < |x| <= 0x3E50000000BCE860", Mode::upward, 1, 0x3E50000000BCE860, 0x3F800001}, 0x3E50000000BCE860},
};

class ThresholdProof : public testing::TestWithParam<FalseClaim> {};

TEST_P(ThresholdProof, RefutesAClaimOneArgumentTooLongAtThatArgument) {
  const FalseClaim& c = GetParam();
  const cosdf::proof::ClaimResult r = cosdf::proof::prove(cosdf::proof::Variant{}, c.claim);
  EXPECT_FALSE(r.proved);
  const double x = as_double(c.refuted_at);
  const float want = cosdf::oracle::mpfr_cosdf(x, c.claim.mode);
  char result[16] = "NaN";
  if (!std::isnan(want)) std::snprintf(result, sizeof result, "0x%08X", static_cast<unsigned>(bits(want)));
  char expected[160];
  std::snprintf(expected, sizeof expected, "x = 0x%016llX (%a) gives %s",
                static_cast<unsigned long long>(c.refuted_at), x, result);
  EXPECT_EQ(r.detail, expected);
}

INSTANTIATE_TEST_SUITE_P(OnePastEachThreshold, ThresholdProof, testing::ValuesIn(false_claims));

// The conformance checker's thresholds for flushed programs
// (cosdf_fp_environment.h) are proved here as they stand, in each set of
// modes under both rules of tininess, and each is sharp: from
// COSDF_NO_TINY_STEP_FROM up no step is tiny, and one argument lower is
// refuted in some direction; from each direction's threshold up to there the
// result is the MPFR oracle's IEEE one in every environment of those modes,
// and one argument lower it is not.
namespace flushing {

using cosdf::proof::Environment;
using cosdf::proof::Tininess;

constexpr int ftz = COSDF_FLUSHES_SUBNORMAL_RESULTS, daz = COSDF_ZEROES_SUBNORMAL_OPERANDS;
constexpr std::uint64_t infinity = 0x7FF0000000000000;

std::vector<Environment> environments(int modes) {
  std::vector<Environment> e;
  for (const Tininess t : {Tininess::after_rounding, Tininess::before_rounding})
    e.push_back({(modes & ftz) != 0, (modes & daz) != 0, t});
  return e;
}

TEST(FlushingThresholds, NoStepIsTinyFromTheCheckersBoundAndOneLowerIsRefuted) {
  int refuted = 0;
  for (const Mode m : cosdf::oracle::all_modes) {
    const cosdf::proof::Claim from{"", m, COSDF_NO_TINY_STEP_FROM, infinity, 0};
    const auto r = cosdf::proof::prove_no_tiny_step(cosdf::proof::Variant{}, from);
    EXPECT_TRUE(r.proved) << name(m) << ": " << r.detail;
    const cosdf::proof::Claim lower{"", m, COSDF_NO_TINY_STEP_FROM - 1, COSDF_NO_TINY_STEP_FROM - 1, 0};
    refuted += !cosdf::proof::prove_no_tiny_step(cosdf::proof::Variant{}, lower).proved;
  }
  EXPECT_GT(refuted, 0) << "the bound could be lower";
}

TEST(FlushingThresholds, EachDirectionsThresholdIsProvedAndSharp) {
  const cosdf::proof::Variant v;
  for (const int modes : {ftz, daz, ftz | daz}) {
    for (const Mode m : cosdf::oracle::all_modes) {
      const std::uint64_t threshold = cosdf_flushing_threshold(static_cast<int>(m), modes);
      const std::uint64_t first = threshold == 0 ? 0 : threshold, last = COSDF_NO_TINY_STEP_FROM - 1;
      const float want = cosdf::oracle::mpfr_cosdf(as_double(first), m);
      ASSERT_EQ(bits(want), bits(cosdf::oracle::mpfr_cosdf(as_double(last), m)));
      std::vector<Environment> all = environments(modes);
      all.push_back({}); // and IEEE
      for (const Environment& e : all) {
        const auto r = cosdf::proof::prove_in(v, {"", m, first, last, bits(want)}, e);
        EXPECT_TRUE(r.proved) << name(m) << ", " << e.describe() << ": " << r.detail;
      }
      if (threshold == 0) continue;
      const double below = as_double(threshold - 1);
      for (const Environment& e : environments(modes))
        EXPECT_NE(bits(cosdf::proof::flushed_cosdf(v, below, m, e)),
                  bits(cosdf::oracle::mpfr_cosdf(below, m)))
            << name(m) << ", " << e.describe() << ": x = " << hex_bits(below) << " is unchanged";
    }
  }
}

} // namespace flushing

} // namespace
