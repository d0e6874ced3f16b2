// GoogleTest helpers: the rounding-direction guard as a test failure, and the
// report of a wrong result with everything needed to reproduce it.
#ifndef COSDF_TESTS_TEST_SUPPORT_H
#define COSDF_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "bits.h"
#include "cosdf_fp_environment.h"
#include "rounding.h"

namespace cosdf::oracle {

// Test names and failure messages show the direction by name.
inline void PrintTo(Mode m, std::ostream* os) { *os << name(m); }

} // namespace cosdf::oracle

namespace cosdf::test {

// Sets the direction for the scope; a direction the processor refuses fails
// the test rather than silently testing round to nearest, and one its
// arithmetic does not honour (cosdf_rounds_as) skips it with a note.
// guard names a variable, so it cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define COSDF_ROUNDING(guard, mode)                                                                          \
  ::cosdf::oracle::ScopedRounding guard(mode);                                                               \
  ASSERT_TRUE(guard.ok()) << "fesetround refused " << ::cosdf::oracle::name(mode);                           \
  if (!cosdf_rounds_as(static_cast<int>(mode)))                                                              \
  GTEST_SKIP() << "this platform's binary64 arithmetic does not honour " << ::cosdf::oracle::name(mode)
// NOLINTEND(bugprone-macro-parentheses)

inline std::string mismatch(double x, oracle::Mode m, float got, float want) {
  return "x = " + hex_bits(x) + " mode " + std::string(oracle::name(m)) + ": got " + hex_bits(got) +
         " want " + hex_bits(want);
}

} // namespace cosdf::test

#endif
