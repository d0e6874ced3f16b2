/* The environment that crtfastmath.o gives a program linked with
 * -ffast-math on x86-64, set before main: subnormal results flushed to zero
 * (MXCSR FTZ, bit 15) and subnormal operands read as zero (DAZ, bit 6), or
 * one of them alone (COSDF_FLUSH_MODES: 1 FTZ, 2 DAZ, 3 both).  Linked into
 * the conformance checker, without building the checker itself fast, it
 * must make the checker say per direction what flushing changed and exit 3
 * for the right kernel, and still fail a wrong one. */
#include <xmmintrin.h>

__attribute__((constructor)) static void flush_subnormals(void) {
  unsigned control = _mm_getcsr();
  if (COSDF_FLUSH_MODES & 1) control |= 0x8000u;
  if (COSDF_FLUSH_MODES & 2) control |= 0x0040u;
  _mm_setcsr(control);
}
