// The true cosine and the exact polynomial, in MPFR, for accuracy figures:
// the correctly rounded binary32 cosine, the error of a result in binary32
// ulps, and the polynomial's own error cos x - P(x) with P evaluated exactly.
#ifndef COSDF_ORACLE_REFERENCE_COS_H
#define COSDF_ORACLE_REFERENCE_COS_H

#include "rounding.h"

namespace cosdf::oracle {

// cos x correctly rounded to binary32 in direction m.
float correctly_rounded_cos(double x, Mode m);

// (r - cos x) / ulp, where ulp is the binary32 ulp of the binade holding
// cos x: the signed error of a binary32 result r.
double ulp_error(float r, double x);

// cos x - P(x), both exact (to far below the binary64 resolution), where P
// is the polynomial with the kernel's binary64 coefficients.
double polynomial_error(double x);

} // namespace cosdf::oracle

#endif
