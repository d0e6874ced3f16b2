/* Whether the calling thread's arithmetic handles subnormal numbers as IEEE
 * 754 says, and whether it honours each rounding direction, for the
 * conformance check, the tests and the report.
 *
 * Programs linked with -ffast-math, -Ofast or -funsafe-math-optimizations
 * (GCC links crtfastmath.o, whose constructor sets the x86 MXCSR's FTZ and
 * DAZ bits or the Arm FPCR's FZ bit) and programs that set those bits
 * themselves flush subnormal results to zero and read subnormal operands as
 * zero.  __cosdf runs under its caller's environment, so there arguments
 * whose evaluation meets a subnormal intermediate give other bits than the
 * fixed evaluation; no source can prevent that.
 *
 * Compiles as C and as C++; the probes go through volatile objects, so no
 * compiler option can fold them away. */
#ifndef COSDF_FP_ENVIRONMENT_H
#define COSDF_FP_ENVIRONMENT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum {
  COSDF_FLUSHES_SUBNORMAL_RESULTS = 1, /* FTZ, FZ */
  COSDF_ZEROES_SUBNORMAL_OPERANDS = 2  /* DAZ, FZ */
};

/* The non-IEEE subnormal modes in force, as a set of the flags above; 0 in
 * an IEEE environment.  The results probed are exact or subnormal in every
 * rounding direction, so the answer does not depend on the direction. */
static inline int cosdf_subnormal_modes(void) {
  volatile double just_above_min = 0x1.0000000000001p-1022, half = 0.5;
  volatile double min_subnormal = 0x1p-1074, two_to_60 = 0x1p60;
  /* An inexact subnormal product: FTZ makes it 0.  Its bits are tested, not
   * its value: with DAZ alone a comparison would read it as zero. */
  volatile double subnormal_product = just_above_min * half;
  unsigned char bytes[sizeof(double)];
  const double product = subnormal_product;
  int modes = 0;
  memcpy(bytes, &product, sizeof bytes);
  modes |= COSDF_FLUSHES_SUBNORMAL_RESULTS;
  for (size_t i = 0; i < sizeof bytes; ++i)
    if (bytes[i] != 0) modes &= ~COSDF_FLUSHES_SUBNORMAL_RESULTS;
  /* A subnormal operand with a normal product, 2^-1014: DAZ makes it 0. */
  if (min_subnormal * two_to_60 == 0.0) modes |= COSDF_ZEROES_SUBNORMAL_OPERANDS;
  return modes;
}

/* A plain statement of the modes, for a report. */
static inline const char* cosdf_subnormal_modes_text(int modes) {
  switch (modes) {
  case 0: return "subnormals are kept, as IEEE 754 says";
  case COSDF_FLUSHES_SUBNORMAL_RESULTS: return "subnormal results are flushed to zero (FTZ)";
  case COSDF_ZEROES_SUBNORMAL_OPERANDS: return "subnormal operands are read as zero (DAZ)";
  default: return "subnormal results are flushed to zero and subnormal operands read as zero (FTZ and DAZ)";
  }
}

/* The rounding directions, in the data files' column order. */
enum { COSDF_NEAREST, COSDF_UPWARD, COSDF_DOWNWARD, COSDF_TOWARDZERO };

/* Whether binary64 arithmetic, as compiled in the calling translation unit,
 * rounds in the given direction, which the caller has just set: fesetround
 * can succeed while the arithmetic ignores it, as soft-float double
 * arithmetic does (libgcc's always rounds to nearest, e.g. on armel) and
 * alpha code does unless built with -mfp-rounding-mode=d (the direction is
 * otherwise fixed in each instruction).  The checks skip a direction that is
 * not honoured, with a note, rather than fail or pass on round-to-nearest
 * bits.  Three sums with 2^-80, far below half an ulp of 1 in binary64 and
 * in x87's extended format alike, tell the four directions apart: 1 + 2^-80
 * exceeds 1 only upward, -1 - 2^-80 is below -1 only downward, and
 * 1 - 2^-80 is below 1 downward and toward zero only. */
static inline int cosdf_rounds_as(int direction) {
  /* One operation each on volatile operands, the result stored and read
   * back through a volatile too, so that no option (reassociation, x87
   * excess precision) can rewrite or widen the comparison. */
  volatile double one = 1.0, minus_one = -1.0, tiny = 0x1p-80;
  volatile double up_sum = one + tiny, down_sum = minus_one - tiny, below_sum = one - tiny;
  const int up = up_sum > 1.0;
  const int down = down_sum < -1.0;
  const int below = below_sum < 1.0;
  switch (direction) {
  case COSDF_NEAREST: return !up && !down && !below;
  case COSDF_UPWARD: return up && !down && !below;
  case COSDF_DOWNWARD: return !up && down && below;
  case COSDF_TOWARDZERO: return !up && !down && below;
  default: return 0;
  }
}

/* Where flushing subnormals can change a result, as bit patterns of |x|,
 * proved for every binary64 argument by cosdf-prove on a model of the
 * flushed evaluation (tools/proof/flushing.h, under tininess judged after
 * rounding as on x86 and before rounding as on Arm); the proofs' test
 * (tests/proof_test.cpp) proves these very values and shows each sharp.
 *
 * From COSDF_NO_TINY_STEP_FROM up (and for infinities and NaN) no step of
 * the evaluation is tiny, so FTZ and DAZ change no result and no flag.
 * Below it the result is the IEEE one down to the direction's threshold,
 * and 0x3F800000 below that, where the IEEE result is 0x3F800001 upward
 * for x other than 0, and 0x3F7FFFFF downward from |x| = 0x1E60000000000000
 * (2^-537) and toward zero from 0x1E6BB67AE8584CAB (1.0 below those): so
 * flushing changes exactly those results between.  In round to nearest both
 * are 0x3F800000: flushing changes no round-to-nearest result. */
#define COSDF_NO_TINY_STEP_FROM UINT64_C(0x35630288C0D8FEEA)

/* The |x| (bits) below which alone flushing as in modes (a set of the
 * flags above) can change a result in the given direction; 0: none. */
static inline uint64_t cosdf_flushing_threshold(int direction, int modes) {
  if (modes == 0) return 0;
  switch (direction) {
  case COSDF_UPWARD: return UINT64_C(0x30090A968E2FE4F4);
  /* Downward, the product K2 * x2 just below the smallest normal in
   * magnitude rounds to it: DAZ alone keeps it, FTZ flushes it as tiny. */
  case COSDF_DOWNWARD:
    return modes == COSDF_ZEROES_SUBNORMAL_OPERANDS ? UINT64_C(0x2006A09E678A63B2)
                                                    : UINT64_C(0x2006A09E678A63B3);
  case COSDF_TOWARDZERO: return UINT64_C(0x2006A09E678A63B3);
  default: return 0;
  }
}

#endif
