// The command-line options that pick a variant for the proof tools: the
// evaluation order and replaced coefficients (a faulty variant, which the
// proofs must reject).
#ifndef COSDF_PROOF_VARIANT_OPTIONS_H
#define COSDF_PROOF_VARIANT_OPTIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "evaluation.h"

namespace cosdf::proof {

class VariantOptions {
public:
  explicit VariantOptions(CLI::App& app) {
    const std::map<std::string, Order> orders{
        {"fixed", Order::fixed}, {"regrouped", Order::regrouped}, {"horner", Order::horner}};
    app.add_option("--order", variant_.order, "evaluation order: fixed (the kernel's), regrouped, horner")
        ->transform(CLI::CheckedTransformer(orders));
    app.add_option("--coefficient", replaced_, "KN=0xBITS: a coefficient's binary64 bit pattern, replaced")
        ->check([](const std::string& s) {
          return parse(s).first ? std::string() : "'" + s + "' is not KN=0x followed by 16 hex digits";
        });
  }

  // The variant, after parsing.
  Variant variant() const {
    Variant v = variant_;
    for (const auto& s : replaced_) {
      const auto [index, bits] = parse(s);
      v.coefficients.bits[static_cast<std::size_t>(index - 1)] = bits;
    }
    return v;
  }

private:
  // {1..4 for K2..K8, bits}, or {0, 0} if s is malformed.
  static std::pair<int, std::uint64_t> parse(const std::string& s) {
    if (s.size() != 21 || s[0] != 'K' || s[2] != '=' || s[3] != '0' || s[4] != 'x') return {0, 0};
    const int power = s[1] - '0';
    if (power != 2 && power != 4 && power != 6 && power != 8) return {0, 0};
    const std::string digits = s.substr(5);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {0, 0};
    return {power / 2, std::stoull(digits, nullptr, 16)};
  }

  Variant variant_;
  std::vector<std::string> replaced_;
};

} // namespace cosdf::proof

#endif
