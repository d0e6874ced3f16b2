// The correct-rounding judge: for round-to-nearest results r of arguments x
// in |x| <= pi/4, the signed error (r - cos x) in binary32 ulps and whether r
// is the correctly rounded cosine.
//
// A vectorised binary64 cosine decides: SLEEF's Sleef_cos_u10 family, whose
// documented error bound is 1.0 binary64 ulp (SLEEF's function reference,
// "u10" = 1.0 ulp), or for blocks of arguments all below 2^-12 in magnitude
// the series 1 - x^2/2 + x^4/24 in exact-split arithmetic (within 0.5 + 2^-28
// ulp, see judge.cpp).  MPFR decides wherever that bound cannot: when the
// binary64 cosine lies within 4 of its ulps of a binary32 midpoint (the
// rounding could go either way), and where the error's last digits matter
// (within 4 binary64 ulps of a histogram edge, or above 1/2 ulp, where the
// maximum and the misrounded distances come from).
#ifndef COSDF_REPORT_JUDGE_H
#define COSDF_REPORT_JUDGE_H

#include <cstddef>

namespace cosdf::report {

// cos x to within one binary64 ulp, for n arguments.
void reference_cos(const double* x, double* c, std::size_t n);

// errors[k] and correctly_rounded[k] for the result r[k] of x[k], k < n.
// Needs the processor in round to nearest.
void judge(const double* x, const float* r, std::size_t n, double* errors, bool* correctly_rounded);

} // namespace cosdf::report

#endif
