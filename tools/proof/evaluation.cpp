/*
 * Turns stored coefficient bit patterns into doubles and hands them, with the variant's order, to
 * the MPFR interpreter, which does the arithmetic.
 */
#include "evaluation.h"

#include <bit>
#include <cstdio>
#include <stdexcept>

#include "coefficients.h"
#include "mpfr_oracle.h"

namespace cosdf::proof {

double Coefficients::k(int power) const {
  if (power < 2 || power > 8 || power % 2)
    throw std::invalid_argument("no coefficient K" + std::to_string(power));
  // Power 2 is at index 0 and power 8 at index 3; the check above keeps the index in range.
  return std::bit_cast<double>(bits[static_cast<std::size_t>(power / 2 - 1)]);
}

Coefficients oracle_coefficients() {
  using namespace cosdf::oracle;
  // Ascending powers, the order that k() and describe() index by.
  return {{std::bit_cast<std::uint64_t>(K2), std::bit_cast<std::uint64_t>(K4),
           std::bit_cast<std::uint64_t>(K6), std::bit_cast<std::uint64_t>(K8)}};
}

std::string Variant::describe() const {
  std::string s;
  for (int p = 2; p <= 8; p += 2) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "K%d = 0x%016llX, ", p,
                  static_cast<unsigned long long>(coefficients.bits[static_cast<std::size_t>(p / 2 - 1)]));
    s += buf;
  }
  return s + "order " + std::string(name(order));
}

float evaluate(const Variant& v, double x, oracle::Mode m) {
  return oracle::mpfr_evaluate(
      v.order, {v.coefficients.k(2), v.coefficients.k(4), v.coefficients.k(6), v.coefficients.k(8)}, x, m);
}

} // namespace cosdf::proof
