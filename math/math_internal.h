/* Library-internal declarations of the single-precision cosine kernel.
 *
 * Compiles as C and as C++.  The symbols have hidden visibility: routines
 * linked into the same executable or shared object call them directly, and
 * no shared object exports them. */
#ifndef COSDF_MATH_INTERNAL_H
#define COSDF_MATH_INTERNAL_H

#if defined(_WIN32) || defined(__CYGWIN__)
/* PE/COFF has no visibility.  A DLL exports what its code marks dllexport
 * and nothing else (GNU ld exports every global symbol only of a DLL that
 * marks nothing), so hidden means unmarked here: the library that contains
 * the kernel marks its own exports, never these. */
#define COSDF_HIDDEN
#elif defined(__GNUC__) || defined(__clang__)
#define COSDF_HIDDEN __attribute__((visibility("hidden")))
#else
#define COSDF_HIDDEN
#endif

#include <stddef.h>

#ifdef __cplusplus
/* noexcept from C++11 on; throw() says the same to older dialects. */
#if __cplusplus >= 201103L
#define COSDF_NOEXCEPT noexcept
#else
#define COSDF_NOEXCEPT throw()
#endif
extern "C" {
#else
#define COSDF_NOEXCEPT
#endif

/* cos x rounded to binary32, for |x| <= pi/4, within 0.501 ulp in round to
 * nearest.  The result is bit-identical to a fixed binary64 evaluation of an
 * even degree-8 polynomial under the caller's rounding mode; outside the
 * domain that same polynomial value is returned unchecked.  Reentrant; raises
 * only the status flags its arithmetic raises.
 *
 * Two results of that evaluation in the directed modes are kept as they are
 * (callers rely on the bits): upward, every 0 < |x| <= 0x3E50000000BCE85F
 * gives 0x3F800001, 1 + 2^-23, since 1 + K2*x2 rounds up to 1 and K4*x4 then
 * lifts the sum above 1; downward and toward zero, every finite
 * |x| >= 2^512 gives 0x7F7FFFFF, not NaN, since x*x rounds to the largest
 * double instead of overflowing. */
COSDF_HIDDEN float __cosdf(double x) COSDF_NOEXCEPT;

/* y[i] = __cosdf(x[i]) for i < n, bit for bit in every rounding mode, for any
 * n and any alignment; x and y must not overlap.  Uses the widest vector
 * unit the processor has (on x86-64 and s390x chosen on the first call and
 * kept in one word, elsewhere fixed by the build), raises exactly the flags
 * the scalar calls would, allocates nothing, and may be called from any
 * thread. */
COSDF_HIDDEN void __cosdf_batch(const double* x, float* y, size_t n) COSDF_NOEXCEPT;

/* One batch path of this build, for tests, benchmarks and conformance checks
 * that force one: they reach every path through this table alone, so that
 * a path is added in the kernel's file and nowhere else.  Its name, its
 * function, whether this
 * processor can run it and whether __cosdf_batch does, and the shape of its
 * loops, from which checks derive batch lengths that reach each of its
 * branches: the elements in one vector (1 for the scalar loop), the length
 * from which it pipelines pairs of vectors (0: it never does), and the
 * length from which it also prefetches (0: it never does). */
struct __cosdf_batch_path {
  const char* name;
  void (*run)(const double* x, float* y, size_t n) COSDF_NOEXCEPT;
  int available;
  int dispatched; /* the one __cosdf_batch runs on this processor */
  size_t lanes;
  size_t pipelined_from;
  size_t streamed_from;
};

#define COSDF_MAX_BATCH_PATHS 4

/* Fills paths with every batch path this build has, the scalar loop first and
 * then narrowest to widest, and returns their number (at most
 * COSDF_MAX_BATCH_PATHS).  The one marked dispatched, the last available, is
 * the one __cosdf_batch runs. */
COSDF_HIDDEN size_t __cosdf_batch_paths(struct __cosdf_batch_path* paths) COSDF_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
