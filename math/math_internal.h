/* Library-internal declarations of the single-precision cosine kernel.
 *
 * Compiles as C and as C++.  The symbols have hidden visibility: routines
 * linked into the same executable or shared object call them directly, and
 * no shared object exports them. */
#ifndef COSDF_MATH_INTERNAL_H
#define COSDF_MATH_INTERNAL_H

#if defined(__GNUC__) || defined(__clang__)
#define COSDF_HIDDEN __attribute__((visibility("hidden")))
#else
#define COSDF_HIDDEN
#endif

#ifdef __cplusplus
#define COSDF_NOEXCEPT noexcept
extern "C" {
#else
#define COSDF_NOEXCEPT
#endif

/* cos x rounded to binary32, for |x| <= pi/4, within 0.501 ulp in round to
 * nearest.  The result is bit-identical to a fixed binary64 evaluation of an
 * even degree-8 polynomial under the caller's rounding mode; outside the
 * domain that same polynomial value is returned unchecked.  Reentrant; raises
 * only the status flags its arithmetic raises. */
COSDF_HIDDEN float __cosdf(double x) COSDF_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
