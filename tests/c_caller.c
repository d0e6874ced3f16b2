/* A C library's routines calling the kernel through its internal header, as
 * a libm's cosf would.  Built into C static libraries and C shared objects by
 * the consumer tests; only these two symbols are exported. */
#include <stddef.h>

#include "math_internal.h"

float cosdf_from_c(double x) { return __cosdf(x); }

void cosdf_batch_from_c(const double* x, float* y, size_t n) { __cosdf_batch(x, y, n); }
