// SLEEF's AVX2 cosine, in a file of its own: sleef.h declares it only to code
// compiled for AVX2 and FMA, and it runs only where the processor has both.
#include <cstddef>

#include <immintrin.h>
#include <sleef.h>

namespace cosdf::report {

void reference_cos_avx2(const double* x, double* c, std::size_t n) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) _mm256_storeu_pd(c + k, Sleef_cosd4_u10avx2(_mm256_loadu_pd(x + k)));
  for (; k < n; ++k) c[k] = Sleef_cos_u10(x[k]);
}

} // namespace cosdf::report
