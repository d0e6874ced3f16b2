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
  int modes = 0;
  /* An inexact subnormal product: FTZ makes it 0. */
  if (just_above_min * half == 0.0) modes |= COSDF_FLUSHES_SUBNORMAL_RESULTS;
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

#endif
