#include "evaluation.h"

#include <bit>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "coefficients.h"
#include "mpfr_oracle.h"

namespace cosdf::proof {

double Coefficients::k(int power) const {
  if (power < 2 || power > 8 || power % 2)
    throw std::invalid_argument("no coefficient K" + std::to_string(power));
  return std::bit_cast<double>(bits[static_cast<std::size_t>(power / 2 - 1)]);
}

Coefficients oracle_coefficients() {
  using namespace cosdf::oracle;
  return {{std::bit_cast<std::uint64_t>(K2), std::bit_cast<std::uint64_t>(K4),
           std::bit_cast<std::uint64_t>(K6), std::bit_cast<std::uint64_t>(K8)}};
}

std::string_view name(Order o) {
  switch (o) {
  case Order::fixed: return "fixed";
  case Order::regrouped: return "regrouped";
  case Order::horner: return "horner";
  }
  return "?";
}

const std::vector<Operation>& program(Order o) {
  static const std::vector<Operation> fixed{
      {"x2", '*', "x", "x"},       {"x4", '*', "x2", "x2"},     {"k2x2", '*', "K2", "x2"},
      {"s", '+', "1", "k2x2"},     {"k4x4", '*', "K4", "x4"},   {"low", '+', "s", "k4x4"},
      {"k8x2", '*', "K8", "x2"},   {"tail", '+', "K6", "k8x2"}, {"x6", '*', "x2", "x4"},
      {"high", '*', "x6", "tail"}, {"sum", '+', "low", "high"},
  };
  static const std::vector<Operation> regrouped{
      {"x2", '*', "x", "x"},       {"x4", '*', "x2", "x2"},     {"k2x2", '*', "K2", "x2"},
      {"k4x4", '*', "K4", "x4"},   {"t", '+', "k2x2", "k4x4"},  {"low", '+', "1", "t"},
      {"k8x2", '*', "K8", "x2"},   {"tail", '+', "K6", "k8x2"}, {"x6", '*', "x2", "x4"},
      {"high", '*', "x6", "tail"}, {"sum", '+', "low", "high"},
  };
  static const std::vector<Operation> horner{
      {"x2", '*', "x", "x"},   {"h8", '*', "K8", "x2"}, {"h6", '+', "h8", "K6"},
      {"g6", '*', "h6", "x2"}, {"h4", '+', "g6", "K4"}, {"g4", '*', "h4", "x2"},
      {"h2", '+', "g4", "K2"}, {"g2", '*', "h2", "x2"}, {"sum", '+', "g2", "1"},
  };
  switch (o) {
  case Order::fixed: return fixed;
  case Order::regrouped: return regrouped;
  case Order::horner: return horner;
  }
  return fixed;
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
  std::map<std::string, double> values{{"x", x}, {"1", 1}};
  for (int p = 2; p <= 8; p += 2) values["K" + std::to_string(p)] = v.coefficients.k(p);
  for (const Operation& o : program(v.order)) {
    const double a = values.at(o.a), b = values.at(o.b);
    values[o.dst] = o.op == '+' ? oracle::binary64_add(a, b, m) : oracle::binary64_mul(a, b, m);
  }
  return oracle::binary32_round(values.at("sum"), m);
}

} // namespace cosdf::proof
