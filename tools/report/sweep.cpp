#include "sweep.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "domain.h"
#include "emulated_cosdf.h"
#include "math_internal.h"
#include "progress.h"
#include "reference_cos.h"

namespace cosdf::report {
namespace {

using oracle::Mode;

constexpr std::uint64_t chunk = 1 << 20;
constexpr std::size_t batch = 4096;
constexpr std::size_t kept_examples = 10;
// Progress units: a binary32 argument costs about three binary64 samples.
constexpr std::uint64_t binary32_weight = 3;

// Signed error in binary32 ulps of a round-to-nearest result r, and whether r
// is the correctly rounded cosine.  Binary64 cos (within an ulp) decides the
// rounding unless it lies within a few binary64 ulps of a binary32 midpoint;
// there MPFR decides.
struct Judgement {
  double error;
  bool correctly_rounded;
};

Judgement judge(float r, double x) {
  const double c = std::cos(x);
  const float nearest = static_cast<float>(c);
  const double neighbour = static_cast<double>(std::nextafter(nearest, c >= nearest ? 2.0f : 0.0f));
  const double midpoint = (static_cast<double>(nearest) + neighbour) / 2;
  if (std::fabs(c - midpoint) <= 4 * (std::nextafter(c, 2.0) - c))
    return {oracle::ulp_error(r, x), r == oracle::correctly_rounded_cos(x, Mode::nearest)};
  // cos x < 1 for x != 0, so its ulp is that of the binade below 1.
  const double below_one = x == 0 ? c : std::min(c, std::nextafter(1.0, 0.0));
  const double ulp = std::ldexp(1.0, std::ilogb(below_one) - 23);
  return {(static_cast<double>(r) - c) / ulp, r == nearest};
}

void keep_example(std::vector<Mismatch>& examples, Mismatch mismatch) {
  if (examples.size() < kept_examples) examples.push_back(std::move(mismatch));
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t binary32_count(const SweepPlan& plan) {
  return plan.last_bits < plan.first_bits ? 0 : (plan.last_bits - plan.first_bits) / plan.stride + 1;
}

// Runs fn(task, state) for every task on all threads, one state per thread,
// and returns the states.
template <class State, class Fn> std::vector<State> parallel(std::uint64_t tasks, unsigned threads, Fn fn) {
  std::vector<State> states(threads);
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // A thread inherits its creator's direction; the work assumes round to
      // nearest, and the chunk functions are not inlined into this one.
      std::fesetround(FE_TONEAREST);
      for (std::uint64_t task; (task = next.fetch_add(1)) < tasks;) fn(task, states[t]);
    });
  for (auto& th : pool) th.join();
  return states;
}

// The kernel on x and -x in the given direction, and back to round to
// nearest.  This is the only place the direction changes, and it is an
// opaque call: GCC does not keep floating-point operations on their side of
// fesetround (its -frounding-math is incomplete), so the emulation and the
// accuracy arithmetic around it must not be able to move in here.
#if defined(__clang__)
__attribute__((noinline))
#else
__attribute__((noipa))
#endif
void kernel_batch(int direction, const double* xs, std::size_t n, float* got, float* negated) {
  std::fesetround(direction);
  for (std::size_t i = 0; i < n; ++i) {
    got[i] = __cosdf(xs[i]);
    negated[i] = __cosdf(-xs[i]);
  }
  std::fesetround(FE_TONEAREST);
}

// The emulation needs round to nearest, which is the direction everywhere
// outside kernel_batch.
template <Mode M>
void compare_mode(const double* xs, std::size_t n, Binary32Sweep& s, std::size_t m, float* nearest_results) {
  float want[batch], got[batch], negated[batch];
  for (std::size_t i = 0; i < n; ++i) want[i] = oracle::emulated_cosdf<M>(xs[i]);
  kernel_batch(oracle::fenv_constant(M), xs, n, got, negated);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t xb = std::bit_cast<std::uint64_t>(xs[i]);
    const std::string_view direction = oracle::name(M);
    if (bits(got[i]) != bits(want[i])) {
      ++s.oracle_mismatches[m];
      keep_example(s.examples, Mismatch{xb, std::string(direction), bits(got[i]), bits(want[i])});
    }
    if (bits(negated[i]) != bits(want[i])) {
      ++s.oracle_mismatches[m];
      keep_example(s.examples,
                   Mismatch{xb ^ (1ull << 63), std::string(direction), bits(negated[i]), bits(want[i])});
    }
    if (bits(negated[i]) != bits(got[i])) {
      ++s.symmetry_mismatches;
      keep_example(s.examples,
                   Mismatch{xb, "symmetry " + std::string(direction), bits(negated[i]), bits(got[i])});
    }
  }
  if (nearest_results) std::copy(got, got + n, nearest_results);
}

// The emulation's products need a fused multiply-add for their exact errors;
// where the processor has one, a clone of the hot loops uses it inline
// instead of calling the library's fma.
#if defined(__x86_64__) && defined(__clang__)
#define COSDF_WITH_FMA_CLONE __attribute__((target_clones("arch=x86-64-v3", "default")))
#elif defined(__x86_64__) && defined(__GNUC__)
// GCC inlines the emulation into the clone only when told to flatten it.
#define COSDF_WITH_FMA_CLONE __attribute__((flatten, target_clones("arch=x86-64-v3", "default")))
#else
#define COSDF_WITH_FMA_CLONE
#endif

COSDF_WITH_FMA_CLONE void sweep_binary32_chunk(std::uint64_t task, const SweepPlan& plan, Binary32Sweep& s) {
  const std::uint64_t first = task * chunk, count = binary32_count(plan);
  const std::uint64_t end = std::min(first + chunk, count);
  double xs[batch];
  float nearest[batch];
  for (std::uint64_t i = first; i < end; i += batch) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(batch, end - i));
    for (std::size_t k = 0; k < n; ++k)
      xs[k] = static_cast<double>(
          std::bit_cast<float>(static_cast<std::uint32_t>(plan.first_bits + (i + k) * plan.stride)));
    compare_mode<Mode::nearest>(xs, n, s, 0, nearest);
    compare_mode<Mode::upward>(xs, n, s, 1, nullptr);
    compare_mode<Mode::downward>(xs, n, s, 2, nullptr);
    compare_mode<Mode::towardzero>(xs, n, s, 3, nullptr);
    for (std::size_t k = 0; k < n; ++k) {
      const Judgement j = judge(nearest[k], xs[k]);
      // x and -x have the same cosine and, as checked above, the same result.
      s.accuracy.record(xs[k], bits(static_cast<float>(xs[k])), j.error, j.correctly_rounded, 2);
    }
    s.arguments += 2 * n;
  }
}

COSDF_WITH_FMA_CLONE void sample_binary64_chunk(std::uint64_t task, const SweepPlan& plan,
                                                Binary64Sample& s) {
  // Each chunk has its own stream, so the sample does not depend on threads.
  std::mt19937_64 rng(plan.seed ^ (task * 0x9E3779B97F4A7C15ull));
  std::uniform_real_distribution<double> uniform(-quarter_pi, quarter_pi);
  const std::uint64_t end = std::min((task + 1) * chunk, plan.samples);
  for (std::uint64_t i = task * chunk; i < end; ++i) {
    const double x = uniform(rng);
    const float got = __cosdf(x);
    const float want = oracle::emulated_cosdf<Mode::nearest>(x);
    if (bits(got) != bits(want)) {
      ++s.oracle_mismatches;
      keep_example(s.examples, Mismatch{std::bit_cast<std::uint64_t>(x), "nearest", bits(got), bits(want)});
    }
    const Judgement j = judge(got, x);
    s.accuracy.record(std::fabs(x), std::bit_cast<std::uint64_t>(x), j.error, j.correctly_rounded, 1);
  }
}

} // namespace

void Accuracy::record(double x, std::uint64_t bits, double error, bool correctly_rounded,
                      std::uint64_t weight) {
  arguments += weight;
  const double magnitude = std::fabs(error);
  if (!correctly_rounded) {
    misrounded += weight;
    max_misrounded_distance = std::max(max_misrounded_distance, magnitude - 0.5);
  }
  if (magnitude > max_ulp) {
    max_ulp = magnitude;
    max_ulp_argument = bits;
  }
  const auto bin = std::upper_bound(histogram_edges.begin(), histogram_edges.end(), magnitude);
  histogram[static_cast<std::size_t>(bin - histogram_edges.begin())] += weight;
  const int xbin = std::min(curve_bins - 1, static_cast<int>(std::fabs(x) / quarter_pi * curve_bins));
  curve_min[xbin] = std::min(curve_min[xbin], error);
  curve_max[xbin] = std::max(curve_max[xbin], error);
}

void Accuracy::merge(const Accuracy& o) {
  arguments += o.arguments;
  misrounded += o.misrounded;
  max_misrounded_distance = std::max(max_misrounded_distance, o.max_misrounded_distance);
  if (o.max_ulp > max_ulp || (o.max_ulp == max_ulp && o.max_ulp_argument < max_ulp_argument)) {
    max_ulp = o.max_ulp;
    max_ulp_argument = o.max_ulp_argument;
  }
  for (std::size_t i = 0; i < histogram.size(); ++i) histogram[i] += o.histogram[i];
  for (int i = 0; i < curve_bins; ++i) {
    curve_min[i] = std::min(curve_min[i], o.curve_min[i]);
    curve_max[i] = std::max(curve_max[i], o.curve_max[i]);
  }
}

SweepResults run_sweeps(const SweepPlan& plan) {
  const std::uint64_t count32 = binary32_count(plan);
  const std::uint64_t binary32_chunks = (count32 + chunk - 1) / chunk;
  const std::uint64_t binary64_chunks = (plan.samples + chunk - 1) / chunk;
  SweepResults r;
  Progress progress(binary32_weight * count32 + plan.samples);

  const auto b32 =
      parallel<Binary32Sweep>(binary32_chunks, plan.threads, [&](std::uint64_t task, Binary32Sweep& s) {
        sweep_binary32_chunk(task, plan, s);
        progress.advance(binary32_weight * (std::min((task + 1) * chunk, count32) - task * chunk));
      });
  const auto b64 =
      parallel<Binary64Sample>(binary64_chunks, plan.threads, [&](std::uint64_t task, Binary64Sample& s) {
        sample_binary64_chunk(task, plan, s);
        progress.advance(std::min((task + 1) * chunk, plan.samples) - task * chunk);
      });

  for (const auto& s : b32) {
    r.binary32.arguments += s.arguments;
    for (std::size_t m = 0; m < 4; ++m) r.binary32.oracle_mismatches[m] += s.oracle_mismatches[m];
    r.binary32.symmetry_mismatches += s.symmetry_mismatches;
    r.binary32.accuracy.merge(s.accuracy);
    for (const auto& e : s.examples) keep_example(r.binary32.examples, e);
  }
  for (const auto& s : b64) {
    r.binary64.oracle_mismatches += s.oracle_mismatches;
    r.binary64.accuracy.merge(s.accuracy);
    for (const auto& e : s.examples) keep_example(r.binary64.examples, e);
  }
  return r;
}

} // namespace cosdf::report
