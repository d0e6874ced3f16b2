// The subnormal-mode probe that the conformance check and the report use:
// it must see this program's IEEE environment as IEEE, and it must see
// flush-to-zero and denormals-are-zero when they are set, which is also
// when the kernel's results for tiny arguments change.
#include <gtest/gtest.h>

#include "bits.h"
#include "cosdf_fp_environment.h"
#include "math_internal.h"
#include "scoped_flushing.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

TEST(FloatingPointEnvironment, RoundingProbeTellsTheFourDirectionsApart) {
  // The probe that lets the checks skip a direction the arithmetic ignores
  // must recognise each direction here, and only it (so the direction is set
  // without COSDF_ROUNDING, which consults the probe).
  for (const Mode set : cosdf::oracle::all_modes) {
    const cosdf::oracle::ScopedRounding rounding(set);
    ASSERT_TRUE(rounding.ok()) << "fesetround refused " << name(set);
    for (const Mode probed : cosdf::oracle::all_modes)
      EXPECT_EQ(cosdf_rounds_as(static_cast<int>(probed)) != 0, probed == set)
          << "probing " << name(probed) << " under " << name(set);
  }
}

TEST(FloatingPointEnvironment, ThisProgramKeepsSubnormals) {
  EXPECT_EQ(cosdf_subnormal_modes(), 0)
      << "the tests run with " << cosdf_subnormal_modes_text(cosdf_subnormal_modes())
      << ": results for tiny arguments are then the environment's, not the kernel's; do not link the "
         "tests with -ffast-math, -Ofast or -funsafe-math-optimizations";
}

TEST(FloatingPointEnvironment, ProbeSeesFlushingAndTheKernelFeelsIt) {
  constexpr int both = COSDF_FLUSHES_SUBNORMAL_RESULTS | COSDF_ZEROES_SUBNORMAL_OPERANDS;
  if (!ScopedFlushing::available(both)) GTEST_SKIP() << "no known flush control on this architecture";
  // 2^-520 rounded downward: x^2 and x^4 are subnormal and move the sum
  // just below 1 (edge_cases.txt); flushed, they vanish and the result is 1.
  const double x = as_double(0x1F70000000000000);
  COSDF_ROUNDING(rounding, Mode::downward);
  EXPECT_EQ(bits(__cosdf(x)), 0x3F7FFFFFu);
  int modes = 0;
  float flushed = 0;
  {
    ScopedFlushing flushing(both);
    modes = cosdf_subnormal_modes();
    flushed = __cosdf(x);
  }
  EXPECT_EQ(modes, both);
  EXPECT_EQ(bits(flushed), 0x3F800000u);
  EXPECT_EQ(cosdf_subnormal_modes(), 0) << "the flush bits were not restored";
}

// Each mode alone too: a comparison reads a subnormal as zero under DAZ, so
// a probe that compared the flushed product with zero took DAZ alone for
// FTZ and DAZ.
TEST(FloatingPointEnvironment, ProbeTellsEachModeApart) {
  for (const int set : {int{COSDF_FLUSHES_SUBNORMAL_RESULTS}, int{COSDF_ZEROES_SUBNORMAL_OPERANDS},
                        COSDF_FLUSHES_SUBNORMAL_RESULTS | COSDF_ZEROES_SUBNORMAL_OPERANDS}) {
    if (!ScopedFlushing::available(set)) continue;
    int seen = 0;
    {
      ScopedFlushing flushing(set);
      seen = cosdf_subnormal_modes();
    }
    EXPECT_EQ(seen, set) << cosdf_subnormal_modes_text(set) << " probed as "
                         << cosdf_subnormal_modes_text(seen);
  }
}

} // namespace
