// The subnormal-mode probe that the conformance check and the report use:
// it must see this program's IEEE environment as IEEE, and it must see
// flush-to-zero and denormals-are-zero when they are set, which is also
// when the kernel's results for tiny arguments change.
#include <gtest/gtest.h>

#include <cstdint>

#include "bits.h"
#include "cosdf_fp_environment.h"
#include "math_internal.h"
#include "test_support.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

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

// Sets the processor's flush bits for the scope and restores them.
class ScopedFlushing {
public:
#if defined(__x86_64__)
  static constexpr bool available = true;
  ScopedFlushing() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); } // FTZ, DAZ
  ~ScopedFlushing() { _mm_setcsr(saved_); }

private:
  unsigned saved_;
#elif defined(__aarch64__)
  static constexpr bool available = true;
  ScopedFlushing() {
    __asm__ volatile("mrs %0, fpcr" : "=r"(saved_));
    const std::uint64_t flushing = saved_ | (std::uint64_t{1} << 24); // FZ
    __asm__ volatile("msr fpcr, %0" : : "r"(flushing));
  }
  ~ScopedFlushing() { __asm__ volatile("msr fpcr, %0" : : "r"(saved_)); }

private:
  std::uint64_t saved_;
#else
  static constexpr bool available = false;
#endif
public:
  ScopedFlushing(const ScopedFlushing&) = delete;
  ScopedFlushing& operator=(const ScopedFlushing&) = delete;
};

TEST(FloatingPointEnvironment, ProbeSeesFlushingAndTheKernelFeelsIt) {
  if (!ScopedFlushing::available) GTEST_SKIP() << "no known flush control on this architecture";
  // 2^-520 rounded downward: x^2 and x^4 are subnormal and move the sum
  // just below 1 (edge_cases.txt); flushed, they vanish and the result is 1.
  const double x = as_double(0x1F70000000000000);
  COSDF_ROUNDING(rounding, Mode::downward);
  EXPECT_EQ(bits(__cosdf(x)), 0x3F7FFFFFu);
  int modes = 0;
  float flushed = 0;
  {
    ScopedFlushing flushing;
    modes = cosdf_subnormal_modes();
    flushed = __cosdf(x);
  }
  EXPECT_EQ(modes, COSDF_FLUSHES_SUBNORMAL_RESULTS | COSDF_ZEROES_SUBNORMAL_OPERANDS);
  EXPECT_EQ(bits(flushed), 0x3F800000u);
  EXPECT_EQ(cosdf_subnormal_modes(), 0) << "the flush bits were not restored";
}

} // namespace
