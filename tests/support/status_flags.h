// The IEEE 754 status flags as the tests read them, and the flags the scalar
// kernel raises, from a clear state, on a run of arguments: what a batch
// must raise for the same arguments and what one call raises.
#ifndef COSDF_TESTS_STATUS_FLAGS_H
#define COSDF_TESTS_STATUS_FLAGS_H

#include <cfenv>
#include <vector>

#include "math_internal.h"

namespace cosdf::test {

inline constexpr int ieee_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// Each argument and result goes through a volatile, so that no call is
// folded away or evaluated ahead of the clearing.
inline int scalar_flags(const std::vector<double>& xs) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (double x : xs) {
    volatile double arg = x;
    volatile float r = __cosdf(arg);
    (void)r;
  }
  return std::fetestexcept(ieee_flags);
}

} // namespace cosdf::test

#endif
