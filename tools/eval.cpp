// cosdf-eval ARG...: the kernel's result for each argument beside the
// correctly rounded cosine and the error in ulps.  An argument is a decimal
// (subnormals included), a C hexadecimal float, inf or nan with either sign,
// or a bit pattern: 0x and 8 hex digits for a binary32 value (widened exactly
// to binary64), 0x and 16 for a binary64 value.
// Exit status 2 for an argument or option that cannot be read.

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "domain.h"
#include "math_internal.h"
#include "reference_cos.h"
#include "rounding.h"
#include "tool_main.h"

namespace {

// A parsed argument, or why it cannot be one.
using Parsed = std::variant<double, std::string>;

Parsed parse_argument(const std::string& s) {
  const std::string how = "give a decimal, a hex float (0x1p-1), or a bit pattern of 8 (binary32) or 16 "
                          "(binary64) hex digits";
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
    const std::string digits = s.substr(2);
    if (digits.size() == 8)
      return static_cast<double>(
          std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16))));
    if (digits.size() == 16) return std::bit_cast<double>(std::stoull(digits, nullptr, 16));
    return "a bit pattern has 8 (binary32) or 16 (binary64) hex digits, not " +
           std::to_string(digits.size()) + "; for a hex float write an exponent (0x1p0)";
  }
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return how;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return how;
  // strtod reports ERANGE for subnormal results too; only an overflow or a
  // nonzero decimal that vanishes is out of range.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return "out of range for binary64";
  return v;
}

std::string ulps(double e) {
  char buf[64];
  // + 0.0 turns an exact -0 (x = 0, where the error has the sign of an
  // exact zero difference) into 0.
  std::snprintf(buf, sizeof buf, std::fabs(e) < 1e4 ? "%.5f ulp" : "%.4e ulp", e + 0.0);
  return buf;
}

} // namespace

// The usage line names the arguments, which CLI11 collects as extras and
// so would leave out.
class Usage : public CLI::Formatter {
public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: cosdf-eval [OPTIONS] ARG...\n\n";
  }
};

static int cosdf_eval(int argc, char** argv) {
  CLI::App app{"Evaluates __cosdf beside the correctly rounded cosine"};
  app.formatter(std::make_shared<Usage>());
  std::string mode_name = "nearest";
  app.add_option("--mode", mode_name, "rounding direction: nearest, upward, downward or towardzero")
      ->capture_default_str();
  cosdf::tools::add_version(app);
  // The arguments are collected in order from what the options leave, so
  // that -inf, -nan and -0.5 need no "--" before them.
  app.allow_extras();
  app.footer("ARG...: decimal (0.5, 1e-310, -inf, nan), C hex float (0x1.8p-1), or 0x bit pattern of 8\n"
             "digits (binary32, widened to binary64) or 16 digits (binary64)");
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  const auto mode = cosdf::oracle::parse_mode(mode_name);
  if (!mode) {
    std::fprintf(stderr, "cosdf-eval: unknown --mode '%s' (nearest, upward, downward, towardzero)\n",
                 mode_name.c_str());
    return 2;
  }
  std::vector<double> xs;
  bool literal = false;
  for (const auto& a : app.remaining()) {
    if (a == "--" && !literal) {
      literal = true;
      continue;
    }
    const Parsed x = parse_argument(a);
    if (const auto* why = std::get_if<std::string>(&x)) {
      if (!literal && a.rfind("--", 0) == 0)
        std::fprintf(stderr, "cosdf-eval: unknown option '%s'\n", a.c_str());
      else
        std::fprintf(stderr, "cosdf-eval: cannot read the argument '%s': %s\n", a.c_str(), why->c_str());
      return 2;
    }
    xs.push_back(std::get<double>(x));
  }
  if (xs.empty()) {
    std::fprintf(stderr, "cosdf-eval: ARG is required\nRun with --help for more information.\n");
    return 2;
  }
  for (double x : xs) {
    float r;
    {
      cosdf::oracle::ScopedRounding rounding(*mode);
      if (!rounding.ok()) {
        std::fprintf(stderr, "cosdf-eval: the processor refused rounding %s\n", mode_name.c_str());
        return 2;
      }
      r = __cosdf(x);
    }
    std::printf("x        0x%016llX  %a  %.17g\n",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), x, x);
    std::printf("__cosdf  0x%08X  %a  %.9g  (%s)\n", std::bit_cast<std::uint32_t>(r), static_cast<double>(r),
                static_cast<double>(r), mode_name.c_str());
    if (std::isfinite(x)) {
      const float c = cosdf::oracle::correctly_rounded_cos(x, *mode);
      std::printf("cos x    0x%08X  %a  %.9g  (correctly rounded, %s)\n", std::bit_cast<std::uint32_t>(c),
                  static_cast<double>(c), static_cast<double>(c), mode_name.c_str());
      if (std::isfinite(r))
        std::printf("error    %s%s\n", ulps(cosdf::oracle::ulp_error(r, x)).c_str(),
                    std::bit_cast<std::uint32_t>(r) == std::bit_cast<std::uint32_t>(c)
                        ? ""
                        : "  (not correctly rounded)");
      else
        std::printf("error    the result is not finite\n");
    } else {
      std::printf("cos x    NaN (no cosine of %s)\n", std::isnan(x) ? "NaN" : "an infinity");
    }
    if (std::isfinite(x) && std::fabs(x) > cosdf::quarter_pi)
      std::printf("note     |x| > pi/4 is outside the fitted domain: the polynomial's value, not cos x\n");
    std::printf("\n");
  }
  return 0;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-eval", cosdf_eval, argc, argv); }
