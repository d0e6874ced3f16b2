// The order in which the kernel evaluates its polynomial, written once as a
// straight-line program of binary64 operations, and the wrong orders that
// the proofs must reject.  The MPFR oracle interprets the fixed one; the
// proofs generate their Sollya, Gappa and Coq scripts from these programs
// and interpret them for the thresholds, so none of them spells the
// evaluation again.  The kernel (math/__cosdf.cpp) and the emulated oracle
// (emulated_cosdf.h) are the two independent spellings.
#ifndef COSDF_ORACLE_EVALUATION_ORDER_H
#define COSDF_ORACLE_EVALUATION_ORDER_H

#include <string>
#include <string_view>
#include <vector>

namespace cosdf::oracle {

enum class Order {
  fixed,     // the kernel's: low = (1 + K2*x2) + K4*x4, high = (x2*x4)*(K6 + K8*x2), low + high
  regrouped, // low = 1 + (K2*x2 + K4*x4), otherwise as fixed
  horner,    // (((K8*x2 + K6)*x2 + K4)*x2 + K2)*x2 + 1
};

std::string_view name(Order o);

// One binary64 operation dst = a op b.  An operand is "x", "1", a
// coefficient "K2".."K8" or the dst of an earlier operation.
struct Operation {
  std::string dst;
  char op; // '+' or '*'
  std::string a, b;
};

// The operations of an order; the last one's dst is "sum", which is then
// rounded to binary32.
const std::vector<Operation>& program(Order o);

} // namespace cosdf::oracle

#endif
