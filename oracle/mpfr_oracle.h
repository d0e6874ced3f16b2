// Reference for the kernel's bits: MPFR emulating each binary64 step of the
// fixed evaluation (evaluation_order.h; 53-bit precision with binary64's exponent
// range and subnormals) in a given rounding direction, then one rounding to
// binary32 with binary32's range.  It shares no code with the kernel and
// does not use the processor's floating-point environment.
#ifndef COSDF_ORACLE_MPFR_ORACLE_H
#define COSDF_ORACLE_MPFR_ORACLE_H

#include <array>

#include "evaluation_order.h"
#include "rounding.h"

namespace cosdf::oracle {

// The bits __cosdf must return for x under rounding direction m.  Safe to call
// from several threads (MPFR's exponent range is thread-local).
float mpfr_cosdf(double x, Mode m);

// The same for any order's program and coefficients k = K2, K4, K6, K8: the
// model of a variant the proofs are run on.
float mpfr_evaluate(Order o, const std::array<double, 4>& k, double x, Mode m);

// The single operations of that evaluation, for proofs that follow it one
// step at a time: a + b and a * b rounded once to binary64 in direction m
// (with overflow and gradual underflow), and d rounded to binary32.  Also
// a * b + c rounded once, for models of the fused evaluations the kernel
// must not be.
double binary64_add(double a, double b, Mode m);
double binary64_mul(double a, double b, Mode m);
double binary64_fma(double a, double b, double c, Mode m);
float binary32_round(double d, Mode m);

} // namespace cosdf::oracle

#endif
