/* The internal header used from C: the library's C routines call the kernel
 * directly. */
#include "math_internal.h"

float cosdf_from_c(double x) { return __cosdf(x); }
