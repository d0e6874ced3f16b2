// Sets the processor's subnormal modes for a scope and restores them, for
// the tests that run the kernel flushed: on x86-64 FTZ (MXCSR bit 15) and
// DAZ (bit 6) each, on AArch64 both at once (FPCR.FZ); elsewhere none.
#ifndef COSDF_TESTS_SCOPED_FLUSHING_H
#define COSDF_TESTS_SCOPED_FLUSHING_H

#include <cstdint>

#include "cosdf_fp_environment.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace cosdf::test {

class ScopedFlushing {
public:
  // modes: a set of COSDF_FLUSHES_SUBNORMAL_RESULTS and
  // COSDF_ZEROES_SUBNORMAL_OPERANDS.
  static bool available(int modes) {
#if defined(__x86_64__)
    return modes != 0;
#elif defined(__aarch64__)
    return modes == (COSDF_FLUSHES_SUBNORMAL_RESULTS | COSDF_ZEROES_SUBNORMAL_OPERANDS);
#else
    (void)modes;
    return false;
#endif
  }

  // Whether the processor judges a result tiny before rounding (Arm) rather
  // than after it (x86).
  static constexpr bool tiny_before_rounding() {
#if defined(__aarch64__)
    return true;
#else
    return false;
#endif
  }

  explicit ScopedFlushing(int modes) {
#if defined(__x86_64__)
    saved_ = _mm_getcsr();
    unsigned flushing = saved_;
    if (modes & COSDF_FLUSHES_SUBNORMAL_RESULTS) flushing |= 0x8000u; // FTZ
    if (modes & COSDF_ZEROES_SUBNORMAL_OPERANDS) flushing |= 0x0040u; // DAZ
    _mm_setcsr(flushing);
#elif defined(__aarch64__)
    __asm__ volatile("mrs %0, fpcr" : "=r"(saved_));
    const std::uint64_t flushing = modes ? saved_ | (std::uint64_t{1} << 24) : saved_; // FZ
    __asm__ volatile("msr fpcr, %0" : : "r"(flushing));
#else
    (void)modes;
#endif
  }
  ~ScopedFlushing() {
#if defined(__x86_64__)
    _mm_setcsr(saved_);
#elif defined(__aarch64__)
    __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
  }
  ScopedFlushing(const ScopedFlushing&) = delete;
  ScopedFlushing& operator=(const ScopedFlushing&) = delete;

private:
#if defined(__aarch64__)
  std::uint64_t saved_ = 0;
#else
  unsigned saved_ = 0;
#endif
};

} // namespace cosdf::test

#endif
