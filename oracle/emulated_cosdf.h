// A fast exact reference for the kernel's bits, for exhaustive runs where
// MPFR is too slow.  It follows the fixed evaluation step by step, but forms
// each step's result in the requested direction from the round-to-nearest
// result and its exact error (an error-free transformation: the FMA residual
// of a product, the 2Sum residual of a sum).  Directed rounding then follows
// from the error's sign: if the exact value lies above the nearest double,
// rounding upward takes the next double up, and so on.
//
// It needs the processor in round to nearest and a correctly rounded
// std::fma, and it uses neither the kernel's code nor the processor's
// directed modes.  It is exact where no intermediate overflows and every
// nonzero product has magnitude at least 2^-968 (so that its error is
// representable): that holds for every binary32 argument with |x| <= 1, for
// zero, and for binary64 arguments with 2^-100 <= |x| <= 1.  It is checked
// against the MPFR oracle in the tests.
#ifndef COSDF_ORACLE_EMULATED_COSDF_H
#define COSDF_ORACLE_EMULATED_COSDF_H

#include <bit>
#include <cmath>
#include <cstdint>

#include "coefficients.h"
#include "rounding.h"

namespace cosdf::oracle {
namespace emulation {

// Exact value = nearest + error.
struct Split {
  double nearest;
  double error;
};

inline Split two_product(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

inline Split two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// One binary64 ulp away from zero or toward it; the argument is nonzero.
inline double away_from_zero(double d) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) + 1); }
inline double toward_zero(double d) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) - 1); }
inline float away_from_zero(float f) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + 1); }
inline float toward_zero(float f) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) - 1); }

// The exact value nearest + error rounded in direction M, for a format whose
// nearest value is given.  No value lies strictly between the exact value and
// its nearest, so a step of one ulp suffices.
template <Mode M, class T> T directed(T nearest, double error) {
  if constexpr (M == Mode::nearest) {
    return nearest;
  } else {
    const bool above = error > 0, below = error < 0;
    const bool positive = nearest > 0;
    bool step, away;
    if constexpr (M == Mode::upward) {
      step = above;
      away = positive;
    } else if constexpr (M == Mode::downward) {
      step = below;
      away = !positive;
    } else {
      step = positive ? below : above;
      away = false;
    }
    return step ? (away ? away_from_zero(nearest) : toward_zero(nearest)) : nearest;
  }
}

template <Mode M> double mul(double a, double b) {
  const Split s = two_product(a, b);
  return directed<M>(s.nearest, s.error);
}

template <Mode M> double add(double a, double b) {
  const Split s = two_sum(a, b);
  return directed<M>(s.nearest, s.error);
}

template <Mode M> float to_binary32(double d) {
  const float f = static_cast<float>(d);
  return directed<M>(f, d - static_cast<double>(f)); // the difference is exact
}

} // namespace emulation

template <Mode M> float emulated_cosdf(double x) {
  using namespace emulation;
  const double x2 = mul<M>(x, x);
  const double x4 = mul<M>(x2, x2);
  const double low = add<M>(add<M>(1.0, mul<M>(K2, x2)), mul<M>(K4, x4));
  const double tail = add<M>(K6, mul<M>(K8, x2));
  const double x6 = mul<M>(x2, x4);
  const double high = mul<M>(x6, tail);
  return to_binary32<M>(add<M>(low, high));
}

inline float emulated_cosdf(double x, Mode m) {
  switch (m) {
  case Mode::nearest: return emulated_cosdf<Mode::nearest>(x);
  case Mode::upward: return emulated_cosdf<Mode::upward>(x);
  case Mode::downward: return emulated_cosdf<Mode::downward>(x);
  case Mode::towardzero: return emulated_cosdf<Mode::towardzero>(x);
  }
  return emulated_cosdf<Mode::nearest>(x);
}

} // namespace cosdf::oracle

#endif
