/*
 * Holds each evaluation order as a table of named binary64 operations, which the MPFR oracle
 * resolves to numbered slots and runs from first to last.
 */
#include "evaluation_order.h"

namespace cosdf::oracle {

std::string_view name(Order o) {
  switch (o) {
  case Order::fixed: return "fixed";
  case Order::regrouped: return "regrouped";
  case Order::horner: return "horner";
  }
  return "?";
}

// The tables are built once and live until exit, so the reference stays valid. An operation may
// read only names set before it, or compile() throws. Each dst must be new: a repeated name would
// not grow the slot map, so the next result would share its slot.
const std::vector<Operation>& program(Order o) {
  static const std::vector<Operation> fixed{
      {"x2", '*', "x", "x"},       {"x4", '*', "x2", "x2"},     {"k2x2", '*', "K2", "x2"},
      {"s", '+', "1", "k2x2"},     {"k4x4", '*', "K4", "x4"},   {"low", '+', "s", "k4x4"},
      {"k8x2", '*', "K8", "x2"},   {"tail", '+', "K6", "k8x2"}, {"x6", '*', "x2", "x4"},
      {"high", '*', "x6", "tail"}, {"sum", '+', "low", "high"},
  };
  // Here K2*x2 + K4*x4 is rounded before 1 is added, so low can differ from fixed in its last
  // bits.
  static const std::vector<Operation> regrouped{
      {"x2", '*', "x", "x"},       {"x4", '*', "x2", "x2"},     {"k2x2", '*', "K2", "x2"},
      {"k4x4", '*', "K4", "x4"},   {"t", '+', "k2x2", "k4x4"},  {"low", '+', "1", "t"},
      {"k8x2", '*', "K8", "x2"},   {"tail", '+', "K6", "k8x2"}, {"x6", '*', "x2", "x4"},
      {"high", '*', "x6", "tail"}, {"sum", '+', "low", "high"},
  };
  // Nine operations instead of eleven, since x4 and x6 are never formed.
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
  // Reached only for a value outside the enumerators.
  return fixed;
}

} // namespace cosdf::oracle
