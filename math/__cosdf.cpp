// __cosdf: cos x rounded to binary32, for a binary64 argument |x| <= pi/4.
//
// Domain and accuracy.  On |x| <= pi/4 the polynomial
//     P(x) = 1 + K2 x^2 + K4 x^4 + K6 x^6 + K8 x^8
// differs from cos x by at most 5.37e-11 (about 2^-34.1, equal ripple), the
// binary64 rounding errors below add about 1e-16, and the binary32 result is
// within 0.501 ulp of cos x in round to nearest.  It differs from the
// correctly rounded cosine only where cos x lies within about 0.001 ulp of a
// binary32 midpoint (about 0.06 % of uniformly spread arguments).  In the
// directed modes the result is this same evaluation under that mode.
//
// Outside the domain nothing is checked: the same polynomial value is
// returned.  It grows like K8 x^8, reaches +inf just above |x| = 247216.5,
// and is NaN once x*x overflows (|x| >= 2^512, where step 3 adds -inf and
// +inf), for infinite and for NaN arguments.
//
// Evaluation, each step one binary64 operation rounded on its own under the
// caller's rounding mode, then a single rounding to binary32:
//   1. x2   = x * x
//   2. x4   = x2 * x2
//   3. low  = (1 + K2*x2) + K4*x4
//   4. tail = K6 + K8*x2
//   5. x6   = x2 * x4
//   6. high = x6 * tail
//   7. sum  = low + high
//   8. result = (float)sum
//
// Why the order is fixed.  The result is defined as the bits of exactly this
// evaluation, not as "some good cos x", so that it is the same on every
// machine, compiler and flag set.  low and high are two independent chains
// that meet only in step 7; this is not Horner's rule and must not become it.
// A fused multiply-add at any of the four places where a product meets a sum
// changes the binary64 sum for about 8 % of arguments, and with it the
// binary32 result wherever the two sums straddle a binary32 rounding
// boundary; a regrouping or a wider intermediate does the same.  Hence the
// guards below, and the contraction pragmas: compilers fuse by default on
// targets with FMA.  x enters only through step 1, so x and -x give the same
// bits.
//
// The coefficients are a minimax fit to cos on |x| <= pi/4.  Their bit
// patterns are the definition; the static_asserts tie each hexadecimal
// literal to its pattern so that a mistyped digit cannot compile.

#include <cfloat>

#if defined(__FAST_MATH__)
// -ffast-math licenses reassociation and contraction, so the bits are no
// longer those of the fixed evaluation.
#error "__cosdf needs IEEE arithmetic: build this file without -ffast-math (or -Ofast)"
#endif

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
// Excess precision (x87 math on i386) holds intermediates in long double and
// rounds the result twice.
#error "excess precision (FLT_EVAL_METHOD != 0) breaks __cosdf: on i386 build with -msse2 -mfpmath=sse"
#endif

// Contraction into fused multiply-adds is switched off for this file whatever
// the command line says: GCC fuses by default in every dialect on FMA
// targets, Clang within an expression.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <bit>
#include <cstdint>

#include "math_internal.h"

namespace {

constexpr double K2 = -0x1.ffffffd0c5e81p-2;
constexpr double K4 = 0x1.55553e1053a42p-5;
constexpr double K6 = -0x1.6c087e80f1e27p-10;
constexpr double K8 = 0x1.99342e0ee5069p-16;

static_assert(std::bit_cast<std::uint64_t>(K2) == 0xBFDFFFFFFD0C5E81);
static_assert(std::bit_cast<std::uint64_t>(K4) == 0x3FA55553E1053A42);
static_assert(std::bit_cast<std::uint64_t>(K6) == 0xBF56C087E80F1E27);
static_assert(std::bit_cast<std::uint64_t>(K8) == 0x3EF99342E0EE5069);

// a * b rounded on its own, for a product that feeds a sum.  Clang lets
// -ffp-contract=fast override the pragma above, so there the product also
// passes through an empty asm statement, which no optimiser can fuse across;
// it emits no instruction.
inline double product(double a, double b) {
  double p = a * b;
#if defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
  __asm__("" : "+x"(p));
#elif defined(__clang__) && defined(__aarch64__)
  __asm__("" : "+w"(p));
#elif defined(__clang__)
  __asm__("" : "+g"(p));
#endif
  return p;
}

} // namespace

extern "C" float __cosdf(double x) noexcept {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double low = (1.0 + product(K2, x2)) + product(K4, x4);
  const double tail = K6 + product(K8, x2);
  const double x6 = x2 * x4;
  const double high = product(x6, tail);
  const double sum = low + high;
  return static_cast<float>(sum);
}
