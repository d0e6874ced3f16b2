#include "kernel.h"

#include <bit>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "cosdf_data_file.h"
#include "text_format.h"

namespace cosdf::proof {
namespace {

// sign, 13 hexadecimal digits of the fraction, and the exponent of a normal
// binary64 value, put together by hand: no library conversion stands
// between the source's text and the bits.
std::uint64_t literal_bits(const std::string& sign, const std::string& fraction, const std::string& exponent,
                           const std::string& line) {
  const long e = std::stol(exponent);
  if (e < -1022 || e > 1023) throw std::runtime_error("not a normal binary64 exponent: " + line);
  return (sign.empty() ? 0 : std::uint64_t{1} << 63) | static_cast<std::uint64_t>(e + 1023) << 52 |
         std::stoull(fraction, nullptr, 16);
}

} // namespace

Coefficients kernel_coefficients(const std::string& source_text) {
  // Any definition of a K<digits>, so that one spelt otherwise is refused
  // rather than overlooked.
  static const std::regex definition(
      R"(^\s*(static\s+)?(inline\s+)?(constexpr|const)\s+double\s+K[0-9]+\b.*$)");
  static const std::regex literal(R"(^constexpr double K([2468]) = (-?)0x1\.([0-9a-f]{13})p([-+]?[0-9]+);$)");
  Coefficients c{};
  std::array<int, 4> seen{};
  std::istringstream lines(source_text);
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_match(line, definition)) continue;
    std::smatch m;
    if (!std::regex_match(line, m, literal))
      throw std::runtime_error("a coefficient the proofs cannot read exactly: " + line);
    const auto i = static_cast<std::size_t>(std::stoi(m[1]) / 2 - 1);
    c.bits[i] = literal_bits(m[2], m[3], m[4], line);
    ++seen[i];
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (seen[i] != 1)
      throw std::runtime_error("K" + std::to_string(2 * i + 2) + " is defined " + std::to_string(seen[i]) +
                               " times, not once");
  return c;
}

KernelAgreement check_kernel(const Variant& v, const Kernel& k) {
  KernelAgreement a;
  try {
    std::ifstream in(k.source);
    if (!in) throw std::runtime_error("cannot read " + k.source.string());
    std::ostringstream text;
    text << in.rdbuf();
    const Coefficients kc = kernel_coefficients(text.str());
    for (std::size_t i = 0; i < kc.bits.size(); ++i)
      if (kc.bits[i] != v.coefficients.bits[i])
        a.coefficients_failure += (a.coefficients_failure.empty() ? "" : ", ") + std::string("K") +
                                  std::to_string(2 * i + 2) + " is " + tools::hex64(kc.bits[i]) +
                                  " in the kernel, " + tools::hex64(v.coefficients.bits[i]) + " in the model";
  } catch (const std::exception& e) {
    a.coefficients_failure = e.what();
  }
  for (const oracle::Mode m : oracle::all_modes) {
    if (!k.directions[m]) continue;
    std::vector<std::pair<double, std::uint32_t>> results;
    {
      const oracle::ScopedRounding mode(m);
      if (!mode.ok()) {
        a.refused.emplace_back(oracle::name(m));
        continue;
      }
      for (const auto& c : k.discriminating)
        for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
          const double x = std::bit_cast<double>(c.x_bits ^ sign);
          results.emplace_back(x, std::bit_cast<std::uint32_t>(k.cosdf(x)));
        }
    }
    // The model in round to nearest arithmetic: MPFR rounds as told, but
    // nothing of this side needs to run under the kernel's direction.
    for (const auto& [x, kernel] : results) {
      const auto model = std::bit_cast<std::uint32_t>(evaluate(v, x, m));
      ++a.compared;
      if (!cosdf_same_result(kernel, model)) a.mismatches.push_back({x, m, kernel, model});
    }
  }
  return a;
}

} // namespace cosdf::proof
