// Searches for binary64 arguments in [0, pi/4] on which a plausible wrong
// evaluation of the kernel (a fused multiply-add, another grouping, long
// double intermediates) gives a different binary32 result, in each rounding
// direction, and prints them with the MPFR oracle's expected results.
//
// Random arguments almost never tell a wrong evaluation from the right one:
// the binary64 sums differ by an ulp or two, and that changes the binary32
// result only when the sum sits next to a binary32 rounding boundary.  So the
// search aims at boundaries: pick a boundary b (a midpoint between two
// binary32 values for round to nearest, a binary32 value for the directed
// modes), solve P(x) = b by Newton's method, and scan the doubles around the
// root, where the sum comes within a few ulps of b.
//
// The wrong evaluations run on the hardware under fesetround, so this file
// must itself be built without contraction (the build does so); every
// argument it keeps is confirmed against the MPFR oracle before it is written.

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "coefficients.h"
#include "cosdf_data_file.h"
#include "domain.h"
#include "mpfr_oracle.h"
#include "opaque_call.h"
#include "parallel_for.h"
#include "rounding.h"
#include "tool_main.h"

namespace {

using cosdf::quarter_pi;
using cosdf::oracle::K2;
using cosdf::oracle::K4;
using cosdf::oracle::K6;
using cosdf::oracle::K8;
using cosdf::oracle::Mode;

// Every evaluation is an opaque call, evaluated anew in each rounding
// direction.

// The four places where a product meets a sum, as named in the output:
//   3a: 1 + K2*x2    3b: (...) + K4*x4    4: K6 + K8*x2    7: low + x6*tail
// Fused is the set of sites fused, one bit each in that order.
template <unsigned Fused> COSDF_OPAQUE_CALL float fused(double x) {
  const auto madd = [](double a, double b, double c, bool fuse) {
    return fuse ? std::fma(a, b, c) : a * b + c;
  };
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double low = madd(K4, x4, madd(K2, x2, 1.0, Fused & 1u), Fused & 2u);
  const double tail = madd(K8, x2, K6, Fused & 4u);
  const double x6 = x2 * x4;
  return static_cast<float>(madd(x6, tail, low, Fused & 8u));
}

// The kernel's own evaluation order: no site fused.
float fixed_evaluation(double x) { return fused<0>(x); }

COSDF_OPAQUE_CALL float horner(double x) {
  const double x2 = x * x;
  return static_cast<float>(1.0 + x2 * (K2 + x2 * (K4 + x2 * (K6 + x2 * K8))));
}

COSDF_OPAQUE_CALL float horner_fma(double x) {
  const double x2 = x * x;
  return static_cast<float>(std::fma(x2, std::fma(x2, std::fma(x2, std::fma(x2, K8, K6), K4), K2), 1.0));
}

COSDF_OPAQUE_CALL float powers(double x) {
  const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4, x8 = x4 * x4;
  return static_cast<float>((((1.0 + K2 * x2) + K4 * x4) + K6 * x6) + K8 * x8);
}

COSDF_OPAQUE_CALL float low_inner(double x) {
  const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4;
  return static_cast<float>((1.0 + (K2 * x2 + K4 * x4)) + x6 * (K6 + K8 * x2));
}

COSDF_OPAQUE_CALL float small_first(double x) {
  const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4;
  return static_cast<float>(1.0 + (K2 * x2 + (K4 * x4 + x6 * (K6 + K8 * x2))));
}

COSDF_OPAQUE_CALL float tail_expanded(double x) {
  const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4;
  return static_cast<float>(((1.0 + K2 * x2) + K4 * x4) + (K6 * x6 + K8 * (x6 * x2)));
}

COSDF_OPAQUE_CALL float estrin(double x) {
  const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  return static_cast<float>(((1.0 + K2 * x2) + x4 * (K4 + K6 * x2)) + K8 * x8);
}

COSDF_OPAQUE_CALL float long_double(double x) {
  const long double lx = x, x2 = lx * lx, x4 = x2 * x2;
  const long double low = (1.0L + K2 * x2) + K4 * x4;
  const long double high = (x2 * x4) * (K6 + K8 * x2);
  return static_cast<float>(low + high);
}

struct Evaluation {
  std::string name;
  float (*eval)(double);
};

template <unsigned Fused> Evaluation fused_evaluation() {
  static constexpr const char* sites[] = {"3a", "3b", "4", "7"};
  std::string name = "fma:";
  for (unsigned i = 0; i < 4; ++i)
    if (Fused & (1u << i)) name += std::string(name.size() > 4 ? "+" : "") + sites[i];
  return {name, fused<Fused>};
}

template <unsigned... Masks>
std::vector<Evaluation> fused_evaluations(std::integer_sequence<unsigned, Masks...>) {
  return {fused_evaluation<Masks + 1>()...};
}

std::vector<Evaluation> wrong_evaluations() {
  auto all = fused_evaluations(std::make_integer_sequence<unsigned, 15>{});
  all.insert(all.end(), {{"horner", horner},
                         {"horner-fma", horner_fma},
                         {"powers", powers},
                         {"low-inner", low_inner},
                         {"small-first", small_first},
                         {"tail-expanded", tail_expanded},
                         {"estrin", estrin},
                         {"long-double", long_double}});
  return all;
}

long double polynomial(long double x) {
  const long double x2 = x * x;
  return 1.0L + x2 * (K2 + x2 * (K4 + x2 * (K6 + x2 * K8)));
}

long double derivative(long double x) {
  const long double x2 = x * x;
  return x * (2.0L * K2 + x2 * (4.0L * K4 + x2 * (6.0L * K6 + x2 * 8.0L * K8)));
}

// The binary64 argument nearest the root of P(x) = b in (0, pi/4].
double solve(double b) {
  long double x = std::acos(static_cast<long double>(b));
  for (int i = 0; i < 8; ++i) x -= (polynomial(x) - b) / derivative(x);
  return static_cast<double>(x);
}

// Per (rounding direction, evaluation): the arguments found, in search order.
using Found = std::vector<std::vector<std::uint64_t>>;

Found search_slice(Mode mode, std::uint64_t seed, long boundaries, std::size_t wanted,
                   const std::vector<Evaluation>& wrong) {
  Found found(wrong.size());
  cosdf::oracle::ScopedRounding rounding(mode);
  if (!rounding.ok()) return found;
  std::mt19937_64 rng(seed);
  const float lo = static_cast<float>(std::cos(quarter_pi));
  std::uniform_int_distribution<std::uint32_t> pick(std::bit_cast<std::uint32_t>(lo),
                                                    std::bit_cast<std::uint32_t>(1.0f) - 1);
  for (long i = 0; i < boundaries; ++i) {
    const float f = std::bit_cast<float>(pick(rng));
    const double b = mode == Mode::nearest
                         ? (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f))) / 2
                         : static_cast<double>(f);
    const double root = solve(b);
    if (!(root > 0 && root <= quarter_pi)) continue;
    // Enough neighbours that the sum sweeps about 8 binary64 ulps either side.
    const double step = std::sin(root) * (std::nextafter(root, 1.0) - root);
    const double span = 8 * (std::nextafter(b, 2.0) - b) / step;
    const long radius = std::clamp(static_cast<long>(span), 16L, 2048L);
    std::vector<bool> hit(wrong.size(), false);
    for (long k = -radius; k <= radius; ++k) {
      const std::uint64_t xb = std::bit_cast<std::uint64_t>(root) + static_cast<std::uint64_t>(k);
      const double x = std::bit_cast<double>(xb);
      if (x > quarter_pi) break;
      const float right = fixed_evaluation(x);
      for (std::size_t v = 0; v < wrong.size(); ++v) {
        // One argument per boundary and evaluation: spread the cases out.
        if (hit[v] || found[v].size() >= wanted) continue;
        if (std::bit_cast<std::uint32_t>(wrong[v].eval(x)) != std::bit_cast<std::uint32_t>(right)) {
          hit[v] = true;
          found[v].push_back(xb);
        }
      }
    }
  }
  return found;
}

} // namespace

static int run(int argc, char** argv) {
  CLI::App app{"Search for arguments that tell the kernel's evaluation from plausible wrong ones"};
  long boundaries = 200000;
  std::size_t wanted = 4;
  std::uint64_t seed = 20261222;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("--boundaries", boundaries, "binary32 rounding boundaries tried per rounding direction")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--per-pair", wanted, "arguments kept per wrong evaluation and rounding direction")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the boundary choice")->capture_default_str();
  app.add_option("--threads", threads, "worker threads")->capture_default_str()->check(CLI::PositiveNumber);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;

  const auto wrong = wrong_evaluations();
  constexpr int slices = 16; // fixed, so that the output does not depend on --threads
  std::vector<Found> results(cosdf::oracle::all_modes.size() * slices);
  cosdf::tools::parallel_for(results.size(), threads, [&](std::uint64_t job, unsigned) {
    const Mode mode = cosdf::oracle::all_modes[job / slices];
    results[job] = search_slice(mode, seed * 1000003 + job, boundaries / slices, wanted, wrong);
  });

  // Each kept argument, with the oracle's result in every direction and, per
  // direction, every wrong evaluation it exposes.  The file states their
  // number and checksum, so the lines come first.
  std::set<std::uint64_t> kept_arguments;
  std::vector<std::string> counts(wrong.size()), missing;
  for (std::size_t v = 0; v < wrong.size(); ++v)
    for (std::size_t m = 0; m < cosdf::oracle::all_modes.size(); ++m) {
      std::vector<std::uint64_t> kept;
      for (int s = 0; s < slices && kept.size() < wanted; ++s)
        for (std::uint64_t xb : results[m * slices + s][v])
          if (kept.size() < wanted) kept.push_back(xb);
      kept_arguments.insert(kept.begin(), kept.end());
      counts[v] += " " + std::to_string(kept.size());
      if (kept.empty())
        missing.push_back(wrong[v].name + " in " + std::string(name(cosdf::oracle::all_modes[m])));
    }
  std::vector<std::string> data_lines;
  std::uint64_t hash = COSDF_FNV1A64_BASIS;
  for (const std::uint64_t xb : kept_arguments) {
    const double x = std::bit_cast<double>(xb);
    std::string line, exposes;
    {
      char buf[32];
      std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(xb));
      line = buf;
    }
    for (const Mode mode : cosdf::oracle::all_modes) {
      std::string names;
      float right;
      {
        cosdf::oracle::ScopedRounding rounding(mode);
        right = fixed_evaluation(x);
        for (const auto& w : wrong)
          if (std::bit_cast<std::uint32_t>(w.eval(x)) != std::bit_cast<std::uint32_t>(right))
            names += (names.empty() ? "" : ",") + w.name;
      }
      const float want = cosdf::oracle::mpfr_cosdf(x, mode);
      if (std::bit_cast<std::uint32_t>(want) != std::bit_cast<std::uint32_t>(right)) {
        std::fprintf(
            stderr,
            "this build of the search disagrees with the oracle at %a (%s): rebuild it without contraction\n",
            x, std::string(name(mode)).c_str());
        return 1;
      }
      char buf[16];
      std::snprintf(buf, sizeof buf, " 0x%08X", std::bit_cast<std::uint32_t>(want));
      line += buf;
      if (!names.empty()) exposes += (exposes.empty() ? "" : ";") + std::string(name(mode)) + ":" + names;
    }
    line += ' ';
    line += exposes;
    data_lines.push_back(line);
    hash = cosdf_data_line_hash(hash, data_lines.back().data(), data_lines.back().size());
  }
  char integrity[128];
  cosdf_integrity_line(integrity, sizeof integrity, static_cast<unsigned long>(data_lines.size()), hash);

  std::printf("# Discriminating arguments for __cosdf: binary64 arguments in [0, pi/4]\n"
              "# on which a wrong evaluation gives another binary32 result than the\n"
              "# fixed one.  One argument a line: its bits, the expected result bits in\n"
              "# round to nearest, upward, downward and toward zero, then per direction\n"
              "# the wrong evaluations it exposes (direction:name,name;...).  By\n"
              "# symmetry -x discriminates as x does.\n#\n"
              "# Made by: cosdf-find-discriminating --boundaries %ld --per-pair %zu --seed %llu\n"
              "# (Newton's method on P(x) = b for binary32 rounding boundaries b, then a\n"
              "# scan of the neighbouring doubles).  Expected results: the MPFR oracle.\n#\n"
              "# The number of data lines and their checksum (tests/conformance/\n"
              "# cosdf_data_file.h); every check refuses a file that disagrees:\n"
              "%s\n#\n"
              "# Wrong evaluations (fma:S fuses at the sites S: 3a = 1 + K2*x2,\n"
              "# 3b = + K4*x4, 4 = K6 + K8*x2, 7 = low + x6*tail):\n"
              "#   horner       1 + x2*(K2 + x2*(K4 + x2*(K6 + x2*K8)))  (horner-fma: fused)\n"
              "#   powers       (((1 + K2*x2) + K4*x4) + K6*x6) + K8*x8\n"
              "#   low-inner    (1 + (K2*x2 + K4*x4)) + high\n"
              "#   small-first  1 + (K2*x2 + (K4*x4 + high))\n"
              "#   tail-expanded low + (K6*x6 + K8*(x6*x2))\n"
              "#   estrin       ((1 + K2*x2) + x4*(K4 + K6*x2)) + K8*x8\n"
              "#   long-double  every step in x87 extended precision, one rounding to binary32\n#\n"
              "# Arguments found per direction (nearest upward downward towardzero):\n",
              boundaries, wanted, static_cast<unsigned long long>(seed), integrity);

  for (std::size_t v = 0; v < wrong.size(); ++v)
    std::printf("#   %-14s%s\n", wrong[v].name.c_str(), counts[v].c_str());
  std::printf("#\n"
              "# Where none can exist.  At every fusion site the product's binary64 grid\n"
              "# is finer than the sum's and contains the sum's rounding points (the\n"
              "# sums lie in [1/2, 2), or in K6's binade at site 4, and each product is\n"
              "# smaller in magnitude).  Rounding the product in one direction and then\n"
              "# the sum in the same direction equals rounding the exact sum once, so a\n"
              "# fused site gives the unfused binary64 value whenever product and sum\n"
              "# round the same way: always upward and downward, and toward zero where\n"
              "# product and sum have the same sign, which is site 3b (both positive).\n"
              "# So no fma:* evaluation differs upward or downward, fma:3b differs in no\n"
              "# directed mode, and toward zero fma:3b+S behaves as fma:S.  A pair listed\n"
              "# below that this does not explain is merely rare, not impossible.\n");
  for (const auto& m : missing) std::printf("# none found: %s\n", m.c_str());

  for (const auto& l : data_lines) std::printf("%s\n", l.c_str());
  return 0;
}

int main(int argc, char** argv) {
  return cosdf::tools::run_tool("cosdf-find-discriminating", run, argc, argv);
}
