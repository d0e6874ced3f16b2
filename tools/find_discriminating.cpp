// Searches for binary64 arguments on which a plausible wrong evaluation of
// the kernel (a fused multiply-add, another grouping, long double
// intermediates) gives a different binary32 result, in each rounding
// direction, and prints them with the MPFR oracle's expected results: in
// [0, pi/4], and in a section of their own in (pi/4, 2^512), where the
// kernel returns the same polynomial value and so must be as exact.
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
#include <limits>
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

// The binary64 argument nearest the root of P(x) = b that Newton's method
// reaches from x.
double solve(double b, long double x) {
  for (int i = 0; i < 8; ++i) x -= (polynomial(x) - b) / derivative(x);
  return static_cast<double>(x);
}

// Per (rounding direction, evaluation): the arguments found, in search order.
using Found = std::vector<std::vector<std::uint64_t>>;

// Scans the doubles within radius of root that lie in (lo, hi], and keeps
// for each wrong evaluation still short of wanted the first one on which it
// differs: one argument per boundary and evaluation, to spread the cases out.
void scan_around(double root, long radius, double lo, double hi, std::size_t wanted,
                 const std::vector<Evaluation>& wrong, Found& found) {
  std::vector<bool> hit(wrong.size(), false);
  for (long k = -radius; k <= radius; ++k) {
    const std::uint64_t xb = std::bit_cast<std::uint64_t>(root) + static_cast<std::uint64_t>(k);
    const double x = std::bit_cast<double>(xb);
    if (!(x > lo)) continue;
    if (x > hi) break;
    const float right = fixed_evaluation(x);
    for (std::size_t v = 0; v < wrong.size(); ++v) {
      if (hit[v] || found[v].size() >= wanted) continue;
      if (std::bit_cast<std::uint32_t>(wrong[v].eval(x)) != std::bit_cast<std::uint32_t>(right)) {
        hit[v] = true;
        found[v].push_back(xb);
      }
    }
  }
}

// The rounding boundary next to the binary32 value f in direction mode: the
// midpoint above it in round to nearest (where the value above FLT_MAX is
// 2^128, whose midpoint is where the result overflows), f itself otherwise.
double boundary_at(float f, Mode mode) {
  if (mode != Mode::nearest) return static_cast<double>(f);
  const float above = std::nextafter(f, INFINITY);
  const double up = std::isinf(above) ? 0x1p128 : static_cast<double>(above);
  return (static_cast<double>(f) + up) / 2;
}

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
    const double b = boundary_at(std::bit_cast<float>(pick(rng)), mode);
    const double root = solve(b, std::acos(static_cast<long double>(b)));
    if (!(root > 0 && root <= quarter_pi)) continue;
    // Enough neighbours that the sum sweeps about 8 binary64 ulps either side.
    const double step = std::sin(root) * (std::nextafter(root, 1.0) - root);
    const double span = 8 * (std::nextafter(b, 2.0) - b) / step;
    scan_around(root, std::clamp(static_cast<long>(span), 16L, 2048L), 0.0, quarter_pi, wanted, wrong, found);
  }
  return found;
}

// Outside the domain, where the search ends: the result overflows binary32
// just above 2^17.9, and x*x overflows binary64 from 2^512.
constexpr double outside_end = 0x1p512;
constexpr double result_overflow_below = 0x1p18;

// Outside the domain P is no longer monotonic (it falls through zero near
// pi/2, rises through zero again near 4.3, then grows like K8*x^8), and its
// terms can dwarf the sum, so the boundaries are picked near P at random
// arguments, log-uniform on (pi/4, 2^18), and solved from there.  An
// argument whose P lies beyond the binary32 range aims at the overflow
// boundary.  Wherever the sum cancels, a fused product is no longer finer
// than the sum it meets, so fusion shows in every direction.
Found search_outside_slice(Mode mode, std::uint64_t seed, long boundaries, std::size_t wanted,
                           const std::vector<Evaluation>& wrong) {
  Found found(wrong.size());
  cosdf::oracle::ScopedRounding rounding(mode);
  if (!rounding.ok()) return found;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> exponent(std::log2(quarter_pi), std::log2(result_overflow_below));
  for (long i = 0; i < boundaries; ++i) {
    const long double start = std::exp2(static_cast<long double>(exponent(rng)));
    const long double p = polynomial(start);
    constexpr long double largest = std::numeric_limits<float>::max();
    const float f = static_cast<float>(std::clamp(p, -largest, largest));
    const double b = boundary_at(f, mode);
    const double root = solve(b, start);
    if (!(root > quarter_pi && root < result_overflow_below) ||
        std::fabs(polynomial(root) - b) > 0x1p-40L * std::fabs(b))
      continue;
    // The steps' rounding errors scale with the largest term, not with b:
    // sweep about 8 of its binary64 ulps either side.
    const long double x2 = static_cast<long double>(root) * root;
    const long double terms =
        std::max({1.0L, -K2 * x2, K4 * x2 * x2, -K6 * x2 * x2 * x2, K8 * x2 * x2 * x2 * x2});
    const double step =
        std::fabs(static_cast<double>(derivative(root))) * (std::nextafter(root, INFINITY) - root);
    const double span = 8 * static_cast<double>(terms) * 0x1p-52 / step;
    scan_around(root, std::clamp(static_cast<long>(span), 16L, 2048L), quarter_pi, outside_end, wanted, wrong,
                found);
  }
  return found;
}

// The result's kind where the steps overflow: finite, the largest binary32
// value, infinity (each with its sign), or NaN.
int extreme(float f) {
  if (std::isnan(f)) return 3;
  const int sign = std::signbit(f) ? -1 : 1;
  if (std::isinf(f)) return 2 * sign;
  return std::fabs(f) == std::numeric_limits<float>::max() ? sign : 0;
}

// Adds to thresholds every argument in (lo, hi] where f's result changes
// kind from the one before it, by bisection of every part whose ends
// differ in kind; a change and its return between two arguments of the
// same kind would be missed, which the sweep's spacing makes unlikely.
void changes_of_kind(float (*f)(double), std::uint64_t lo, std::uint64_t hi,
                     std::set<std::uint64_t>& thresholds) {
  const auto kind = [f](std::uint64_t xb) { return extreme(f(std::bit_cast<double>(xb))); };
  struct Part {
    std::uint64_t lo, hi;
    int kind_lo, kind_hi;
  };
  std::vector<Part> parts{{lo, hi, kind(lo), kind(hi)}};
  while (!parts.empty()) {
    const Part p = parts.back();
    parts.pop_back();
    if (p.kind_lo == p.kind_hi) continue;
    if (p.hi - p.lo == 1) {
      thresholds.insert(p.hi);
      continue;
    }
    const std::uint64_t mid = p.lo + (p.hi - p.lo) / 2;
    const int kind_mid = kind(mid);
    parts.push_back({p.lo, mid, p.kind_lo, kind_mid});
    parts.push_back({mid, p.hi, kind_mid, p.kind_hi});
  }
}

// Where the steps overflow, each evaluation's result changes kind at its own
// thresholds (the sum past the binary32 range, K8*x^8 or x^6 or x^4 past
// binary64's, x*x at 2^512), and a wrong evaluation may overflow, or give
// NaN or the other infinity, where the right one does not.  A sweep of 16
// arguments a binade from 2^17 to 2^512 brackets each change of kind of any
// evaluation; bisection finds the exact argument, and the doubles around it
// that some wrong evaluation gets wrong are kept, one per threshold and
// evaluation.
Found search_overflow(Mode mode, std::size_t wanted, const std::vector<Evaluation>& wrong) {
  Found found(wrong.size());
  cosdf::oracle::ScopedRounding rounding(mode);
  if (!rounding.ok()) return found;
  std::vector<Evaluation> all{{"fixed", fixed_evaluation}};
  all.insert(all.end(), wrong.begin(), wrong.end());
  std::vector<std::uint64_t> sweep;
  for (int e = 17 * 16; e <= 512 * 16; ++e)
    sweep.push_back(std::bit_cast<std::uint64_t>(std::exp2(static_cast<double>(e) / 16)));
  std::set<std::uint64_t> thresholds;
  for (const auto& ev : all)
    for (std::size_t i = 1; i < sweep.size(); ++i)
      changes_of_kind(ev.eval, sweep[i - 1], sweep[i], thresholds);
  for (const std::uint64_t t : thresholds)
    scan_around(std::bit_cast<double>(t), 8, quarter_pi, std::nextafter(outside_end, 0.0), wanted, wrong,
                found);
  return found;
}

// Per direction and evaluation, the first `wanted` arguments over a
// direction's slices in order; results holds each direction's slices in
// turn, in all_modes order.
using Kept = cosdf::oracle::PerMode<std::vector<std::vector<std::uint64_t>>>;

Kept keep_first(const std::vector<Found>& results, std::size_t slices, std::size_t wanted,
                std::size_t evaluations) {
  Kept kept;
  for (std::size_t i = 0; i < cosdf::oracle::all_modes.size(); ++i) {
    auto& mode_kept = kept[cosdf::oracle::all_modes[i]];
    mode_kept.resize(evaluations);
    for (std::size_t v = 0; v < evaluations; ++v)
      for (std::size_t s = 0; s < slices; ++s)
        for (std::uint64_t xb : results[i * slices + s][v])
          if (mode_kept[v].size() < wanted) mode_kept[v].push_back(xb);
  }
  return kept;
}

} // namespace

static int cosdf_find_discriminating(int argc, char** argv) {
  CLI::App app{"Search for arguments that tell the kernel's evaluation from plausible wrong ones"};
  long boundaries = 200000, outside_boundaries = 200000;
  std::size_t wanted = 4, outside_wanted = 2;
  std::uint64_t seed = 20261222;
  unsigned threads = cosdf::tools::available_cores();
  app.add_option("--boundaries", boundaries, "binary32 rounding boundaries tried per rounding direction")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--per-pair", wanted, "arguments kept per wrong evaluation and rounding direction")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--outside-boundaries", outside_boundaries,
                 "rounding boundaries tried per rounding direction outside the domain")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--outside-per-pair", outside_wanted,
                 "arguments kept per wrong evaluation and rounding direction outside the domain")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the boundary choice")->capture_default_str();
  app.add_option("--threads", threads, "worker threads")->capture_default_str()->check(CLI::PositiveNumber);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;

  const auto wrong = wrong_evaluations();
  const std::size_t modes = cosdf::oracle::all_modes.size();
  constexpr std::size_t slices = 16; // fixed, so that the output does not depend on --threads
  // Outside, each direction's overflow sweep comes first, then its slices.
  constexpr std::size_t outside_slices = slices + 1;
  std::vector<Found> inside(modes * slices), outside(modes * outside_slices);
  cosdf::tools::parallel_for(inside.size() + outside.size(), threads, [&](std::uint64_t job, unsigned) {
    if (job < inside.size()) {
      const Mode mode = cosdf::oracle::all_modes[job / slices];
      inside[job] =
          search_slice(mode, seed * 1000003 + job, boundaries / static_cast<long>(slices), wanted, wrong);
      return;
    }
    const std::size_t j = job - inside.size();
    const Mode mode = cosdf::oracle::all_modes[j / outside_slices];
    outside[j] =
        j % outside_slices == 0
            ? search_overflow(mode, 1, wrong)
            : search_outside_slice(mode, seed * 1000003 + job, outside_boundaries / static_cast<long>(slices),
                                   outside_wanted, wrong);
  });
  const Kept kept_inside = keep_first(inside, slices, wanted, wrong.size());
  const Kept kept_outside = keep_first(outside, outside_slices, outside_wanted, wrong.size());

  std::set<std::uint64_t> kept_arguments;
  std::vector<std::string> missing, table;
  for (std::size_t v = 0; v < wrong.size(); ++v) {
    std::string counts[2];
    for (const Mode m : cosdf::oracle::all_modes)
      for (const auto* kept : {&kept_inside, &kept_outside}) {
        const auto& found = (*kept)[m][v];
        const bool outside = kept == &kept_outside;
        kept_arguments.insert(found.begin(), found.end());
        counts[outside] += " " + std::to_string(found.size());
        if (found.empty())
          missing.push_back(wrong[v].name + " in " + std::string(name(m)) +
                            (outside ? " outside the domain" : ""));
      }
    char row[160];
    std::snprintf(row, sizeof row, "#   %-14s%s  |%s", wrong[v].name.c_str(), counts[0].c_str(),
                  counts[1].c_str());
    table.push_back(row);
  }

  // Each kept argument, with the oracle's result in every direction and, per
  // direction, every wrong evaluation it exposes.  In order of magnitude, so
  // the arguments outside the domain come last, after a line that marks them.
  // The file states the data lines' number and checksum, so they come first.
  bool marked = false;
  std::vector<std::string> body;
  std::size_t data_lines = 0;
  std::uint64_t hash = COSDF_FNV1A64_BASIS;
  for (const std::uint64_t xb : kept_arguments) {
    const double x = std::bit_cast<double>(xb);
    if (!marked && x > quarter_pi) {
      marked = true;
      body.emplace_back("# Outside the fitted domain, pi/4 < x < 2^512, where the kernel returns\n"
                        "# the same polynomial value: arguments next to rounding boundaries up to\n"
                        "# the overflow of the result, and next to the arguments where the steps\n"
                        "# overflow.");
    }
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
    hash = cosdf_data_line_hash(hash, line.data(), line.size());
    ++data_lines;
    body.push_back(line);
  }
  char integrity[128];
  cosdf_integrity_line(integrity, sizeof integrity, static_cast<unsigned long>(data_lines), hash);

  std::printf("# Discriminating arguments for __cosdf: binary64 arguments on which a\n"
              "# wrong evaluation gives another binary32 result than the fixed one,\n"
              "# first in [0, pi/4], then in a section of their own outside the fitted\n"
              "# domain.  One argument a line: its bits, the expected result bits in\n"
              "# round to nearest, upward, downward and toward zero, then per direction\n"
              "# the wrong evaluations it exposes (direction:name,name;...).  By\n"
              "# symmetry -x discriminates as x does.\n#\n"
              "# Made by: cosdf-find-discriminating --boundaries %ld --per-pair %zu\n"
              "#   --outside-boundaries %ld --outside-per-pair %zu --seed %llu\n"
              "# (Newton's method on P(x) = b for binary32 rounding boundaries b, then a\n"
              "# scan of the neighbouring doubles; outside the domain also the doubles\n"
              "# around every argument where an evaluation's result overflows, or turns\n"
              "# NaN, between 2^17 and 2^512).  Expected results: the MPFR oracle.\n#\n"
              "# The number of data lines and their checksum (conformance/\n"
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
              "# Arguments found per direction (nearest upward downward towardzero),\n"
              "# in [0, pi/4] and outside it:\n",
              boundaries, wanted, outside_boundaries, outside_wanted, static_cast<unsigned long long>(seed),
              integrity);
  for (const auto& row : table) std::printf("%s\n", row.c_str());

  std::printf("#\n"
              "# Where none can exist.  On [0, pi/4], at every fusion site the product's\n"
              "# binary64 grid is finer than the sum's and contains the sum's rounding\n"
              "# points (the sums lie in [1/2, 2), or in K6's binade at site 4, and each\n"
              "# product is smaller in magnitude).  Rounding the product in one direction\n"
              "# and then the sum in the same direction equals rounding the exact sum\n"
              "# once, so a fused site gives the unfused binary64 value whenever product\n"
              "# and sum round the same way: always upward and downward, and toward zero\n"
              "# where product and sum have the same sign, which is site 3b (both\n"
              "# positive).  So on the domain no fma:* evaluation differs upward or\n"
              "# downward, fma:3b differs in no directed mode, and toward zero fma:3b+S\n"
              "# behaves as fma:S.  Outside it the premise fails: products outgrow the\n"
              "# values they are added to (K2*x2 passes 1 at |x| = 1.42, K8*x2 passes K6\n"
              "# at 7.5) and sums cancel (near the zeros of P at 1.57 and 4.3), so fusion\n"
              "# shows in every direction.  Where the steps overflow binary64 the result\n"
              "# has long overflowed binary32, so only an evaluation that turns NaN or\n"
              "# changes sign there shows.  A pair listed below that this does not\n"
              "# explain is merely rare, not impossible.\n");
  for (const auto& m : missing) std::printf("# none found: %s\n", m.c_str());

  for (const auto& l : body) std::printf("%s\n", l.c_str());
  return 0;
}

int main(int argc, char** argv) {
  return cosdf::tools::run_tool("cosdf-find-discriminating", cosdf_find_discriminating, argc, argv);
}
