// A fast exact reference for the kernel's bits, for exhaustive runs where
// MPFR is too slow.  It follows the fixed evaluation step by step, but forms
// each step's result in the requested direction from the round-to-nearest
// result and its exact error (an error-free transformation: the FMA residual
// of a product, the Fast2Sum residual of a sum).  Directed rounding then follows
// from the error's sign: if the exact value lies above the nearest double,
// rounding upward takes the next double up, and so on.
//
// It needs the processor in round to nearest and a correctly rounded
// std::fma, and it uses neither the kernel's code nor the processor's
// directed modes.  It is exact where no intermediate overflows, every
// nonzero product has magnitude at least 2^-968 (so that its error is
// representable) and every step's value has the sign it has on |x| <= 1
// (see Sign): that holds for every binary32 argument with |x| <= 1, for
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

[[gnu::always_inline]] inline Split two_product(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

// Fast2Sum: exact when |a| >= |b| (Dekker), which holds for every sum of the
// evaluation on |x| <= 1: 1 against |K2*x2| <= 0.5, 1 + K2*x2 >= 0.5 against
// K4*x4 <= 0.042, |K6| = 0.0014 against K8*x2 <= 2.5e-5, and low >= 0.54
// against |high| <= 0.0014.  Three operations where 2Sum takes six.
[[gnu::always_inline]] inline Split fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// The sign of a step's values on |x| <= 1: x2, x4, x6, K4*x4, K8*x2, the
// sums 1 + K2*x2, low and the result are positive, K2*x2, tail and high
// negative (or zero, where the error is zero too).  Knowing it, a directed
// step is one comparison and one integer addition, and loops over
// arguments vectorise in every direction.
enum class Sign { positive, negative };

// The exact value nearest + error rounded in direction M, for a format whose
// nearest value is given.  No value lies strictly between the exact value and
// its nearest, so a step of one ulp suffices: one step away from zero adds 1
// to the encoding, one toward zero subtracts 1.
template <class T> struct Encoding;
template <> struct Encoding<double> { using Signed = std::int64_t; };
template <> struct Encoding<float> { using Signed = std::int32_t; };

template <Mode M, Sign S, class T> [[gnu::always_inline]] inline T directed(T nearest, double error) {
  if constexpr (M == Mode::nearest) {
    return nearest;
  } else {
    using Signed = typename Encoding<T>::Signed;
    constexpr bool positive = S == Sign::positive;
    // Whether the exact value lies beyond nearest in direction M, and
    // whether that direction is away from zero.
    bool beyond;
    constexpr bool away = M == Mode::upward ? positive : M == Mode::downward ? !positive : false;
    if constexpr (M == Mode::upward)
      beyond = error > 0;
    else if constexpr (M == Mode::downward)
      beyond = error < 0;
    else
      beyond = positive ? error < 0 : error > 0;
    // A select of the stepped encoding, which AVX-512 does as one masked
    // addition.
    const Signed n = std::bit_cast<Signed>(nearest);
    return std::bit_cast<T>(beyond ? (away ? n + 1 : n - 1) : n);
  }
}

template <Mode M, Sign S> [[gnu::always_inline]] inline double mul(double a, double b) {
  const Split s = two_product(a, b);
  return directed<M, S>(s.nearest, s.error);
}

// a + b with |a| >= |b|.
template <Mode M, Sign S> [[gnu::always_inline]] inline double add(double a, double b) {
  const Split s = fast_two_sum(a, b);
  return directed<M, S>(s.nearest, s.error);
}

template <Mode M> [[gnu::always_inline]] inline float to_binary32(double d) {
  const float f = static_cast<float>(d);
  return directed<M, Sign::positive>(f, d - static_cast<double>(f)); // the difference is exact
}

} // namespace emulation

template <Mode M> [[gnu::always_inline]] inline float emulated_cosdf(double x) {
  using namespace emulation;
  constexpr Sign pos = Sign::positive, neg = Sign::negative;
  const double x2 = mul<M, pos>(x, x);
  const double x4 = mul<M, pos>(x2, x2);
  const double low = add<M, pos>(add<M, pos>(1.0, mul<M, neg>(K2, x2)), mul<M, pos>(K4, x4));
  const double tail = add<M, neg>(K6, mul<M, pos>(K8, x2));
  const double x6 = mul<M, pos>(x2, x4);
  const double high = mul<M, neg>(x6, tail);
  return to_binary32<M>(add<M, pos>(low, high));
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
