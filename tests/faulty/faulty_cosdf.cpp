// A wrongly built kernel, for the report's and the conformance checker's
// own tests: they must fail on it.
// COSDF_FAULT selects the fault, each a build mistake the fixed evaluation
// forbids:
//   1  one fused multiply-add: 1 + K2*x2 in a single rounding (what a
//      compiler contracting on an FMA target does)
//   2  one regrouped sum: low = 1 + (K2*x2 + K4*x4)
//   3  the right bits, but the caller's environment saved before the
//      evaluation and restored after it, which discards every flag the
//      arithmetic raised (the kernel must leave them raised)
// Every batch path runs the same faulty scalar evaluation, so every entry
// point the report checks carries the fault.
#include <cfenv>
#include <cmath>
#include <cstddef>

#include "math_internal.h"

namespace {

constexpr double K2 = -0x1.ffffffd0c5e81p-2;
constexpr double K4 = 0x1.55553e1053a42p-5;
constexpr double K6 = -0x1.6c087e80f1e27p-10;
constexpr double K8 = 0x1.99342e0ee5069p-16;

double faulty_polynomial(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
#if COSDF_FAULT == 1
  const double low = std::fma(K2, x2, 1.0) + K4 * x4;
#elif COSDF_FAULT == 2
  const double low = 1.0 + (K2 * x2 + K4 * x4);
#elif COSDF_FAULT == 3
  const double low = (1.0 + K2 * x2) + K4 * x4;
#else
#error "COSDF_FAULT must be 1 (fused), 2 (regrouped) or 3 (flags discarded)"
#endif
  const double tail = K6 + K8 * x2;
  const double high = (x2 * x4) * tail;
  return low + high;
}

void each(const double* x, float* y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = __cosdf(x[i]);
}

} // namespace

#if COSDF_FAULT == 3
extern "C" float __cosdf(double x) noexcept {
  std::fenv_t saved;
  std::fegetenv(&saved);
  volatile float y = static_cast<float>(faulty_polynomial(x));
  std::fesetenv(&saved);
  return y;
}
#else
extern "C" float __cosdf(double x) noexcept { return static_cast<float>(faulty_polynomial(x)); }
#endif
extern "C" void __cosdf_batch(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
extern "C" void __cosdf_batch_scalar(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
#if defined(__x86_64__)
extern "C" void __cosdf_batch_sse2(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
extern "C" void __cosdf_batch_avx2(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
extern "C" void __cosdf_batch_avx512(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
#elif defined(__aarch64__)
extern "C" void __cosdf_batch_neon(const double* x, float* y, std::size_t n) noexcept { each(x, y, n); }
#endif

extern "C" std::size_t __cosdf_batch_paths(__cosdf_batch_path* paths) noexcept {
  std::size_t n = 0;
  paths[n++] = {"scalar", __cosdf_batch_scalar, 1, 1, 0, 0};
#if defined(__x86_64__)
  paths[n++] = {"sse2", __cosdf_batch_sse2, 1, 2, 64, 1 << 16};
  paths[n++] = {"avx2", __cosdf_batch_avx2, 1, 4, 64, 1 << 16};
  paths[n++] = {"avx512", __cosdf_batch_avx512, 1, 8, 64, 1 << 16};
#elif defined(__aarch64__)
  paths[n++] = {"neon", __cosdf_batch_neon, 1, 2, 64, 1 << 16};
#endif
  return n;
}
