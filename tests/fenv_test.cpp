// The kernel runs under the caller's floating-point environment: it keeps
// the rounding direction, raises exactly what its arithmetic raises, and
// clears nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <limits>
#include <ostream>

#include "bits.h"
#include "math_internal.h"
#include "status_flags.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using cosdf::test::as_double;
using cosdf::test::ieee_flags;
using cosdf::test::scalar_flags;

TEST(FloatingPointEnvironment, CallLeavesTheRoundingDirectionAsFound) {
  for (Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    for (double x : {0.0, 0.3, 1e6, std::numeric_limits<double>::infinity()}) {
      // The volatile result keeps the compiler from dropping a call whose value is otherwise
      // unused.
      volatile float r = __cosdf(x);
      (void)r;
      EXPECT_EQ(std::fegetround(), cosdf::oracle::fenv_constant(m)) << name(m) << " after x = " << x;
    }
  }
}

// A flag in neither mask is left unchecked: for 1e6, underflow may be raised or not.
struct FlagCase {
  const char* what;
  // Held as bits so that -0 and the signaling NaN are exact, and no floating-point load touches
  // them before the test.
  std::uint64_t x;
  int must_raise;     // every one of these
  int must_not_raise; // none of these
};

// 2^512 squares to 2^1024, past the largest double, and infinities of opposite sign then meet,
// which is invalid. 1e6 stays finite in double, but its x^8 term, about 2.4e43, exceeds binary32's
// 3.4e38, so the narrowing overflows. 2^-600 squares to 2^-1200, below the smallest subnormal
// 2^-1074, hence underflow.
constexpr FlagCase flag_cases[] = {
    {"+0", 0x0000000000000000, 0, ieee_flags},
    {"-0", 0x8000000000000000, 0, ieee_flags},
    {"0.1", 0x3FB999999999999A, FE_INEXACT, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW},
    {"+inf", 0x7FF0000000000000, FE_INVALID, FE_DIVBYZERO},
    {"-inf", 0xFFF0000000000000, FE_INVALID, FE_DIVBYZERO},
    {"signaling NaN", 0x7FF0000000000001, FE_INVALID, FE_DIVBYZERO},
    {"2^512", 0x5FF0000000000000, FE_INVALID, FE_DIVBYZERO},
    {"-2^512", 0xDFF0000000000000, FE_INVALID, FE_DIVBYZERO},
    {"largest finite", 0x7FEFFFFFFFFFFFFF, FE_INVALID, FE_DIVBYZERO},
    {"1e6", 0x412E848000000000, FE_OVERFLOW | FE_INEXACT, FE_INVALID | FE_DIVBYZERO},
    {"2^-600", 0x1A70000000000000, FE_UNDERFLOW | FE_INEXACT, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.what; }

class Flags : public testing::TestWithParam<FlagCase> {};

TEST_P(Flags, RaisesWhatItsArithmeticRaises) {
  const FlagCase& c = GetParam();
  const int raised = scalar_flags({as_double(c.x)});
  EXPECT_EQ(raised & c.must_raise, c.must_raise) << c.what << ": raised 0x" << std::hex << raised;
  EXPECT_EQ(raised & c.must_not_raise, 0) << c.what << ": raised 0x" << std::hex << raised;
}

INSTANTIATE_TEST_SUITE_P(Stated, Flags, testing::ValuesIn(flag_cases));

TEST(FloatingPointEnvironment, FlagsRaisedBeforeTheCallStayRaised) {
  // The kernel never divides, so divide-by-zero can only survive, not be
  // re-raised; inexact before an exact call (x = 0) must also survive.
  for (const int flag : {FE_DIVBYZERO, FE_INEXACT, FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // Raised once for both arguments, so a flag lost at x = 0 is still missing at 0.5 unless that
    // call raises it itself, as it does inexact.
    std::feraiseexcept(flag);
    for (double x : {0.0, 0.5}) {
      volatile double arg = x;
      volatile float r = __cosdf(arg);
      (void)r;
      EXPECT_EQ(std::fetestexcept(flag), flag) << "flags 0x" << std::hex << flag << " cleared by x = " << x;
    }
  }
  // Flags outlive the test, so clear them for whatever runs next in this process.
  std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace
