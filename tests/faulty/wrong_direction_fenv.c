/* A floating-point environment that reports success from fesetround but
 * sets the next direction over from the one asked for (x86-64's MXCSR
 * rounding control), as a broken C library or a control word written whole
 * would.  Linked into the conformance checker ahead of the C library's, it
 * leaves the checker's probe finding no direction honoured, which must fail
 * the check rather than pass it with nothing checked. */
#include <fenv.h>
#include <xmmintrin.h>

int fesetround(int direction) {
  unsigned control;
  switch (direction) {
  case FE_TONEAREST: control = _MM_ROUND_UP; break;
  case FE_UPWARD: control = _MM_ROUND_DOWN; break;
  case FE_DOWNWARD: control = _MM_ROUND_TOWARD_ZERO; break;
  case FE_TOWARDZERO: control = _MM_ROUND_NEAREST; break;
  default: return 1;
  }
  _MM_SET_ROUNDING_MODE(control);
  return 0;
}
