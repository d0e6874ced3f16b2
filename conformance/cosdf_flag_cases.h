/* The IEEE 754 status flags as a set of the checks' own, and arguments with
 * the flags the fixed evaluation raises for them, exactly.  Compiles as C
 * and as C++; shared by the conformance checker and the report. */
#ifndef COSDF_FLAG_CASES_H
#define COSDF_FLAG_CASES_H

#include <fenv.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "cosdf_fp_environment.h"

/* The status flags, as a set of our own (<fenv.h> need not define every
 * FE_ macro, and where it does not, that flag is never raised). */
enum {
  COSDF_RAISED_INVALID = 1,
  COSDF_RAISED_DIVBYZERO = 2,
  COSDF_RAISED_OVERFLOW = 4,
  COSDF_RAISED_UNDERFLOW = 8,
  COSDF_RAISED_INEXACT = 16,
  COSDF_FLAG_KINDS = 5
};
static const char* const cosdf_flag_names[COSDF_FLAG_KINDS] = {"invalid", "divide-by-zero", "overflow",
                                                               "underflow", "inexact"};

static inline int cosdf_flags_raised(void) {
  int f = 0;
#ifdef FE_INVALID
  if (fetestexcept(FE_INVALID)) f |= COSDF_RAISED_INVALID;
#endif
#ifdef FE_DIVBYZERO
  if (fetestexcept(FE_DIVBYZERO)) f |= COSDF_RAISED_DIVBYZERO;
#endif
#ifdef FE_OVERFLOW
  if (fetestexcept(FE_OVERFLOW)) f |= COSDF_RAISED_OVERFLOW;
#endif
#ifdef FE_UNDERFLOW
  if (fetestexcept(FE_UNDERFLOW)) f |= COSDF_RAISED_UNDERFLOW;
#endif
#ifdef FE_INEXACT
  if (fetestexcept(FE_INEXACT)) f |= COSDF_RAISED_INEXACT;
#endif
  return f;
}

static inline void cosdf_flags_text(int flags, char* out, size_t size) {
  size_t length = 0;
  out[0] = '\0';
  for (int k = 0; k < COSDF_FLAG_KINDS; ++k)
    if (flags & (1 << k))
      length += (size_t)snprintf(out + length, size - length, "%s%s", length ? " " : "", cosdf_flag_names[k]);
  if (!length) snprintf(out, size, "none");
}

/* The flags this target's arithmetic raises, each seen raised by one
 * operation on volatile operands: soft-float arithmetic (libgcc's, e.g. on
 * armel) and WebAssembly raise none, and alpha code raises inexact only
 * when built with -mieee-with-inexact.  A flag the arithmetic never raises
 * cannot be checked, and is skipped with a note. */
static inline int cosdf_flags_the_arithmetic_raises(void) {
  volatile double one = 1.0, zero = 0.0, tiny = 0x1p-80, largest = 0x1.fffffffffffffp1023, two = 2.0;
  volatile double small = 0x1p-1000, infinity = INFINITY, r;
  int raises = 0;
  feclearexcept(FE_ALL_EXCEPT);
  r = infinity - infinity;
  raises |= cosdf_flags_raised() & COSDF_RAISED_INVALID;
  feclearexcept(FE_ALL_EXCEPT);
  r = one / zero;
  raises |= cosdf_flags_raised() & COSDF_RAISED_DIVBYZERO;
  feclearexcept(FE_ALL_EXCEPT);
  r = largest * two;
  raises |= cosdf_flags_raised() & COSDF_RAISED_OVERFLOW;
  feclearexcept(FE_ALL_EXCEPT);
  r = small * small;
  raises |= cosdf_flags_raised() & COSDF_RAISED_UNDERFLOW;
  feclearexcept(FE_ALL_EXCEPT);
  r = one + tiny;
  raises |= cosdf_flags_raised() & COSDF_RAISED_INEXACT;
  feclearexcept(FE_ALL_EXCEPT);
  (void)r;
  return raises;
}

#define COSDF_ALL_DIRECTIONS 15
#define COSDF_DIRECTION(direction) (1 << (direction))

/* Arguments and the flags the fixed evaluation raises for them, exactly
 * (both signs: x enters only through x * x), in the directions listed.
 * Each follows from the steps: at 0 every step is exact (K2 * 0 = -0, and
 * 1 + -0 = 1); 0.1 has an inexact square and nothing near either end of
 * the range; the largest argument with a finite round-to-nearest result
 * rounds to the largest float without overflow, the next one overflows in
 * the conversion (upward both do, downward and toward zero neither: their
 * sums stay below 2^128); at 2^512 x * x overflows to +inf in
 * round to nearest and upward, so step 3 adds -inf and +inf, while
 * downward and toward zero it rounds to the largest double and every later
 * step stays finite; an infinite argument meets -inf + inf with every
 * other step exact; at 2^-600 x * x (2^-1200) underflows, and every later
 * step is exact or underflows too (so far below the subnormal range that
 * detecting tininess before or after rounding, as IEEE 754 allows either,
 * makes no difference).  MPFR, evaluating the same steps
 * (oracle/mpfr_oracle.cpp), raises the same flags. */
static const struct cosdf_flag_case {
  uint64_t x;
  int directions;
  int flags;
  const char* what;
} cosdf_flag_cases[] = {
    {0x0000000000000000, COSDF_ALL_DIRECTIONS, 0, "zero"},
    {0x3FB999999999999A, COSDF_ALL_DIRECTIONS, COSDF_RAISED_INEXACT, "0.1"},
    {0x410E2D8401CF2F5F, COSDF_DIRECTION(COSDF_NEAREST), COSDF_RAISED_INEXACT,
     "largest argument with a finite result"},
    {0x410E2D8401CF2F5F, COSDF_DIRECTION(COSDF_UPWARD), COSDF_RAISED_OVERFLOW | COSDF_RAISED_INEXACT,
     "largest argument with a finite result"},
    {0x410E2D8401CF2F60, COSDF_DIRECTION(COSDF_NEAREST) | COSDF_DIRECTION(COSDF_UPWARD),
     COSDF_RAISED_OVERFLOW | COSDF_RAISED_INEXACT, "next argument"},
    {0x410E2D8401CF2F60, COSDF_DIRECTION(COSDF_DOWNWARD) | COSDF_DIRECTION(COSDF_TOWARDZERO),
     COSDF_RAISED_INEXACT, "next argument"},
    {0x5FF0000000000000, COSDF_DIRECTION(COSDF_NEAREST) | COSDF_DIRECTION(COSDF_UPWARD),
     COSDF_RAISED_INVALID | COSDF_RAISED_OVERFLOW | COSDF_RAISED_INEXACT, "2^512"},
    {0x5FF0000000000000, COSDF_DIRECTION(COSDF_DOWNWARD) | COSDF_DIRECTION(COSDF_TOWARDZERO),
     COSDF_RAISED_OVERFLOW | COSDF_RAISED_INEXACT, "2^512"},
    {0x7FF0000000000000, COSDF_ALL_DIRECTIONS, COSDF_RAISED_INVALID, "infinity"},
    {0x1A70000000000000, COSDF_ALL_DIRECTIONS, COSDF_RAISED_UNDERFLOW | COSDF_RAISED_INEXACT, "2^-600"},
};
#define COSDF_FLAG_CASES (sizeof cosdf_flag_cases / sizeof cosdf_flag_cases[0])

#endif
