// cosdf-eval ARG...: the kernel's result for each argument beside the
// correctly rounded cosine and the error in ulps.  An argument is a decimal,
// a C hexadecimal float, or a 16-digit 0x bit pattern of a binary64 value.
// Exit status 2 for an argument or option that cannot be read.

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "math_internal.h"
#include "reference_cos.h"
#include "rounding.h"
#include "tool_main.h"

namespace {

bool is_bit_pattern(const std::string& s) {
  if (s.size() != 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  for (std::size_t i = 2; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::optional<double> parse_argument(const std::string& s) {
  if (is_bit_pattern(s)) return std::bit_cast<double>(std::strtoull(s.c_str() + 2, nullptr, 16));
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
  return v;
}

} // namespace

static int run(int argc, char** argv) {
  CLI::App app{"Evaluates __cosdf beside the correctly rounded cosine"};
  std::vector<std::string> args;
  std::string mode_name = "nearest";
  app.add_option("ARG", args, "decimal, C hex float (0x1.8p-1) or 16-digit 0x bit pattern")->required();
  app.add_option("--mode", mode_name, "rounding direction: nearest, upward, downward or towardzero")
      ->capture_default_str();
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  const auto mode = cosdf::oracle::parse_mode(mode_name);
  if (!mode) {
    std::fprintf(stderr, "cosdf-eval: unknown --mode '%s' (nearest, upward, downward, towardzero)\n",
                 mode_name.c_str());
    return 2;
  }
  std::vector<double> xs;
  for (const auto& a : args) {
    const auto x = parse_argument(a);
    if (!x) {
      std::fprintf(stderr,
                   "cosdf-eval: cannot read the argument '%s': give a decimal, a hex float or "
                   "a 16-digit 0x bit pattern\n",
                   a.c_str());
      return 2;
    }
    xs.push_back(*x);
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
        std::printf("error    %.5f ulp%s\n", cosdf::oracle::ulp_error(r, x),
                    std::bit_cast<std::uint32_t>(r) == std::bit_cast<std::uint32_t>(c)
                        ? ""
                        : "  (not correctly rounded)");
      else
        std::printf("error    the result is not finite\n");
    } else {
      std::printf("cos x    NaN (no cosine of %s)\n", std::isnan(x) ? "NaN" : "an infinity");
    }
    std::printf("\n");
  }
  return 0;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-eval", run, argc, argv); }
