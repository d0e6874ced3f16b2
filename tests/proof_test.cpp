// The threshold proofs are sharp: a claim that reaches one argument past a
// stated threshold must be refuted, at exactly that argument, and the result
// the refutation names must be the MPFR oracle's for that argument.  A NaN
// claim over a range where only some x give NaN is refuted too: a range of
// x2 that may hold NaN is not one that holds only NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "bits.h"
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
    {{"2^511 <= |x| <= 2^512", Mode::nearest, 0x5FE0000000000000, 0x5FF0000000000000, 0x7FC00000},
     0x5FE0000000000000},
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

} // namespace
