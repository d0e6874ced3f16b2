#include "sweep.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <string_view>
#include <thread>
#include <time.h>
#include <utility>

#include <mpfr.h>

#include "cosdf_digests.h"
#include "digest_chains.h"
#include "domain.h"
#include "emulation.h"
#include "judge.h"
#include "math_internal.h"
#include "opaque_call.h"
#include "parallel_for.h"
#include "paths.h"
#include "progress.h"
#include "rounding.h"
#include "vector_clone.h"

namespace cosdf::report {
namespace {

using oracle::Mode;

// A chunk of the binary32 sweep is one of the digests' chunks, so that each
// task hashes its own results in order.
constexpr std::uint64_t chunk = COSDF_DIGEST_CHUNK;
// Arguments per block: each block's kernel calls are one reading of the
// thread's CPU clock (a system call of about 0.4 us here) and eight changes
// of direction, under 1 % of their time at this size; the block's arrays
// still fit in the second-level cache.
constexpr std::size_t block = 4096;
constexpr std::size_t kept_examples = 10;
// Progress units: a binary32 argument costs about twenty binary64 samples.
constexpr std::uint64_t binary32_weight = 20;

void keep_example(std::vector<Mismatch>& examples, Mismatch mismatch) {
  if (examples.size() < kept_examples) examples.push_back(std::move(mismatch));
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t binary32_count(const SweepPlan& plan) {
  return plan.last_bits < plan.first_bits ? 0 : (plan.last_bits - plan.first_bits) / plan.stride + 1;
}

// Runs fn(task, state) for every task on all threads, one state per thread,
// and returns the states.  A set stop flag starts no further task.
template <class State, class Fn>
std::vector<State> parallel(std::uint64_t tasks, const SweepPlan& plan, const State& initial, Fn fn) {
  std::vector<State> states(plan.threads, initial);
  tools::parallel_for(
      tasks, plan.threads, [&](std::uint64_t task, unsigned t) { fn(task, states[t]); }, plan.stop);
  return states;
}

timespec thread_clock() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t;
}

double seconds_between(const timespec& start, const timespec& end) {
  return static_cast<double>(end.tv_sec - start.tv_sec) +
         static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

struct Call {
  BatchFunction run;
  const double* x;
  float* y;
  std::size_t n;
};

// The calls of one rounding direction.
struct DirectionCalls {
  int direction;
  std::vector<Call> calls;
};

// The kernel calls in each given direction, and back to round to nearest;
// returns their thread CPU time (with the direction changes).  This is the
// only place the direction changes, and it is an opaque call: GCC does not
// keep floating-point operations on their side of fesetround (its
// -frounding-math is incomplete), so the emulation and the accuracy
// arithmetic around it must not be able to move in here.  The clock is read
// twice per block of all directions' calls, in round to nearest.
COSDF_OPAQUE_CALL double under_directions(const DirectionCalls* directions, std::size_t count) {
  const timespec start = thread_clock();
  for (std::size_t d = 0; d < count; ++d) {
    std::fesetround(directions[d].direction);
    for (const Call& c : directions[d].calls) c.run(c.x, c.y, c.n);
    std::fesetround(FE_TONEAREST);
  }
  return seconds_between(start, thread_clock());
}

} // namespace

namespace {

// Whether any of the four result arrays differs from want anywhere: the
// common case, checked without branches before looking at the detail.
COSDF_VECTOR_CLONES bool any_differs(const float* want, const float* a, const float* b, const float* c,
                                     const float* d, std::size_t n) {
  std::uint32_t diff = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t w = bits(want[k]);
    diff |= (bits(a[k]) ^ w) | (bits(b[k]) ^ w) | (bits(c[k]) ^ w) | (bits(d[k]) ^ w);
  }
  return diff != 0;
}

COSDF_VECTOR_CLONES void widen(const SweepPlan& plan, std::uint64_t first, std::size_t n, double* xs,
                               double* negated) {
  for (std::size_t k = 0; k < n; ++k) {
    xs[k] = static_cast<double>(
        std::bit_cast<float>(static_cast<std::uint32_t>(plan.first_bits + (first + k) * plan.stride)));
    negated[k] = -xs[k];
  }
}

// Each array of a block is a multiple of 4 KiB long; the loops read up to
// sixteen of them side by side, and arrays that start at the same offset in
// a page compete for the same level-one cache set (twelve ways here) and
// evict each other.  One cache line more apiece staggers them.
template <class T> constexpr std::size_t padded = block + 64 / sizeof(T);

// The arrays of one block of binary32 magnitudes, and the results in each
// direction.
struct Block {
  double xs[padded<double>], negated[padded<double>];
  using Results = oracle::PerMode<std::array<float, padded<float>>>;
  Results want, got, got_negated, batch, batch_negated;
  double errors[padded<double>];
  bool correctly_rounded[padded<bool>];
  // The other paths' strided share: indices into the block, and results.
  std::size_t strided[block];
  double sub[padded<double>], sub_negated[padded<double>];
  std::vector<oracle::PerMode<std::vector<float>>> other, other_negated; // one a path
  std::vector<DirectionCalls> calls;                                     // the checked directions'
};

// Appends the calls of direction m on the block to b.calls, reusing its
// storage from block to block.
void add_block_calls(Block& b, Mode m, std::size_t n, BatchFunction dispatched,
                     const std::vector<BatchPath>& others, std::size_t n_sub) {
  b.calls.resize(b.calls.size() + 1);
  DirectionCalls& d = b.calls.back();
  d.direction = oracle::fenv_constant(m);
  d.calls.clear();
  d.calls.insert(d.calls.end(), {{each_cosdf, b.xs, b.got[m].data(), n},
                                 {each_cosdf, b.negated, b.got_negated[m].data(), n},
                                 {dispatched, b.xs, b.batch[m].data(), n},
                                 {dispatched, b.negated, b.batch_negated[m].data(), n}});
  for (std::size_t p = 0; p < others.size(); ++p) {
    d.calls.push_back({others[p].run, b.sub, b.other[p][m].data(), n_sub});
    d.calls.push_back({others[p].run, b.sub_negated, b.other_negated[p][m].data(), n_sub});
  }
}

// Compares direction M's results in the block with the emulated oracle's.
template <Mode M>
void compare_mode(Block& b, std::size_t n, const std::vector<BatchPath>& others, std::size_t n_sub,
                  Binary32Sweep& s) {
  const float *want = b.want[M].data(), *got = b.got[M].data(), *got_negated = b.got_negated[M].data();
  const float *batch = b.batch[M].data(), *batch_negated = b.batch_negated[M].data();
  if (any_differs(want, got, got_negated, batch, batch_negated, n)) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t xb = std::bit_cast<std::uint64_t>(b.xs[k]), nb = xb ^ (1ull << 63);
      const std::uint32_t w = bits(want[k]);
      const struct {
        float got;
        std::uint64_t x;
        const char* path;
        std::uint64_t* count;
      } results[] = {{got[k], xb, "__cosdf", &s.oracle_mismatches[M]},
                     {got_negated[k], nb, "__cosdf", &s.oracle_mismatches[M]},
                     {batch[k], xb, "__cosdf_batch", &s.batch[0].oracle_mismatches[M]},
                     {batch_negated[k], nb, "__cosdf_batch", &s.batch[0].oracle_mismatches[M]}};
      for (const auto& r : results)
        if (bits(r.got) != w) {
          ++*r.count;
          keep_example(s.examples, Mismatch{r.x, r.path, M, bits(r.got), w});
        }
      if (bits(got_negated[k]) != bits(got[k])) {
        ++s.symmetry_mismatches;
        keep_example(s.examples, Mismatch{xb, "__cosdf", M, bits(got_negated[k]), bits(got[k]), true});
      }
    }
  }
  for (std::size_t p = 0; p < others.size(); ++p)
    for (std::size_t j = 0; j < n_sub; ++j) {
      const std::size_t k = b.strided[j];
      const std::uint32_t w = bits(want[k]);
      const std::uint64_t xb = std::bit_cast<std::uint64_t>(b.xs[k]);
      for (int sign = 0; sign < 2; ++sign) {
        const float got = sign ? b.other_negated[p][M][j] : b.other[p][M][j];
        if (bits(got) != w) {
          ++s.batch[p + 1].oracle_mismatches[M];
          keep_example(s.examples, Mismatch{sign ? xb ^ (1ull << 63) : xb, others[p].name, M, bits(got), w});
        }
      }
    }
}

// Whether the plan sweeps exactly the arguments of the exhaustive digests.
bool covers_digests(const SweepPlan& plan) {
  return plan.first_bits == 0 && plan.last_bits == COSDF_LAST_BINARY32 && plan.stride == 1;
}

// A chunk's digests (cosdf_digests.h), per direction in all_modes order.
struct ChunkDigests {
  ModeCounts scalar, batch;
};

// Extends d by the block's results in every checked direction, in argument
// order.  A direction not checked hashes results never written (the
// thread's block starts zeroed) and is never reported.
void digest_block(const Block& b, std::size_t n, ChunkDigests& d) {
  DigestChains h;
  ChainInputs in;
  for (std::size_t i = 0; i < oracle::all_modes.size(); ++i) {
    const Mode m = oracle::all_modes[i];
    h[i] = d.scalar[m];
    h[4 + i] = d.batch[m];
    in[i] = {b.got[m].data(), b.got_negated[m].data()};
    in[4 + i] = {b.batch[m].data(), b.batch_negated[m].data()};
  }
  digest_chains(h, in, n);
  for (std::size_t i = 0; i < oracle::all_modes.size(); ++i) {
    d.scalar[oracle::all_modes[i]] = h[i];
    d.batch[oracle::all_modes[i]] = h[4 + i];
  }
}

void sweep_binary32_chunk(std::uint64_t task, const SweepPlan& plan, BatchFunction dispatched,
                          const std::vector<BatchPath>& others, Block& b, Binary32Sweep& s,
                          ChunkDigests* digests) {
  const std::uint64_t first = task * chunk, count = binary32_count(plan);
  const std::uint64_t end = std::min(first + chunk, count);
  if (digests) {
    digests->scalar.values.fill(COSDF_FNV1A64_BASIS);
    digests->batch.values.fill(COSDF_FNV1A64_BASIS);
  }
  for (std::uint64_t i = first; i < end; i += block) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, end - i));
    widen(plan, i, n, b.xs, b.negated);
    std::size_t n_sub = 0;
    if (!others.empty())
      for (std::size_t k = (plan.path_stride - i % plan.path_stride) % plan.path_stride; k < n;
           k += plan.path_stride) {
        b.strided[n_sub] = k;
        b.sub[n_sub] = b.xs[k];
        b.sub_negated[n_sub] = b.negated[k];
        ++n_sub;
      }
    // The oracle's values, then the kernel's in every direction at once (one
    // reading of the clock), then the comparisons.
    b.calls.resize(0); // keeps each direction's storage
    for (const Mode m : oracle::all_modes)
      if (m == Mode::nearest || plan.directions[m]) // round to nearest is always checked
        emulate_block(m, b.xs, b.want[m].data(), n);
    for (const Mode m : oracle::all_modes)
      if (m == Mode::nearest || plan.directions[m]) add_block_calls(b, m, n, dispatched, others, n_sub);
    s.kernel_seconds += under_directions(b.calls.data(), b.calls.size());
    if (digests) digest_block(b, n, *digests);
    compare_mode<Mode::nearest>(b, n, others, n_sub, s);
    if (plan.directions[Mode::upward]) compare_mode<Mode::upward>(b, n, others, n_sub, s);
    if (plan.directions[Mode::downward]) compare_mode<Mode::downward>(b, n, others, n_sub, s);
    if (plan.directions[Mode::towardzero]) compare_mode<Mode::towardzero>(b, n, others, n_sub, s);
    // x and -x have the same cosine and, as checked above, the same result.
    judge(b.xs, b.got[Mode::nearest].data(), n, b.errors, b.correctly_rounded);
    s.accuracy.record(b.xs, b.errors, b.correctly_rounded, n, 2, true);
    s.arguments += 2 * n;
    s.batch[0].arguments += 2 * n;
    for (std::size_t p = 0; p < others.size(); ++p) s.batch[p + 1].arguments += 2 * n_sub;
  }
}

// The binary64 sample's arguments first to first + n - 1: argument i is
// SplitMix64's output for the state seed + (i + 1) * its increment, whose
// top 53 bits u give (2u - 1) * quarter_pi, uniform on [-pi/4, pi/4).  A
// function of the seed and the index alone, so that the sample depends on
// neither the threads nor the standard library (whose uniform_real_distribution
// is its own), and two builds' runs compare; and a loop that vectorises.
COSDF_VECTOR_CLONES void sample_arguments(std::uint64_t seed, std::uint64_t first, std::size_t n,
                                          double* xs) {
  constexpr std::uint64_t increment = 0x9E3779B97F4A7C15ull;
  for (std::size_t k = 0; k < n; ++k) {
    std::uint64_t z = seed + (first + k + 1) * increment;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double u = static_cast<double>(z >> 11) * 0x1p-53; // exact
    xs[k] = (2 * u - 1) * quarter_pi;
  }
}

void sample_binary64_chunk(std::uint64_t task, const SweepPlan& plan, BatchFunction dispatched,
                           Binary64Sample& s) {
  const std::uint64_t end = std::min((task + 1) * chunk, plan.samples);
  double xs[block], errors[block];
  float got[block], batch[block], want[block];
  bool correctly_rounded[block];
  for (std::uint64_t i = task * chunk; i < end; i += block) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, end - i));
    sample_arguments(plan.seed, i, n, xs);
    const timespec start = thread_clock();
    each_cosdf(xs, got, n);
    dispatched(xs, batch, n);
    s.kernel_seconds += seconds_between(start, thread_clock());
    emulate_block(Mode::nearest, xs, want, n);
    if (any_differs(want, got, batch, got, batch, n))
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t xb = std::bit_cast<std::uint64_t>(xs[k]);
        if (bits(got[k]) != bits(want[k])) {
          ++s.oracle_mismatches;
          keep_example(s.examples, Mismatch{xb, "__cosdf", Mode::nearest, bits(got[k]), bits(want[k])});
        }
        if (bits(batch[k]) != bits(want[k])) {
          ++s.batch_oracle_mismatches;
          keep_example(s.examples,
                       Mismatch{xb, "__cosdf_batch", Mode::nearest, bits(batch[k]), bits(want[k])});
        }
      }
    judge(xs, got, n, errors, correctly_rounded);
    s.accuracy.record(xs, errors, correctly_rounded, n, 1, false);
  }
}

} // namespace

Directions honoured_directions(int (*probe)(int direction)) {
  Directions d{};
  for (const Mode m : oracle::all_modes) {
    const oracle::ScopedRounding rounding(m);
    // The probe numbers the directions as the conformance checker does.
    d[m] = rounding.ok() && probe(static_cast<int>(m)) != 0;
  }
  return d;
}

SweepResults run_sweeps(const SweepPlan& plan) {
  const std::uint64_t count32 = binary32_count(plan);
  const std::uint64_t binary32_chunks = (count32 + chunk - 1) / chunk;
  const std::uint64_t binary64_chunks = (plan.samples + chunk - 1) / chunk;
  const BatchFunction dispatched = __cosdf_batch;
  const std::string dispatched_name = dispatched_path().name;
  std::vector<BatchPath> others;
  for (const auto& p : batch_paths())
    if (p.available && p.name != dispatched_name) others.push_back(p);

  SweepResults r;
  r.binary32.batch.push_back({"__cosdf_batch", 1});
  for (const auto& p : others) r.binary32.batch.push_back({p.name, plan.path_stride});
  Progress progress(binary32_weight * count32 + plan.samples);
  std::vector<ChunkDigests> digests(covers_digests(plan) ? binary32_chunks : 0);

  const auto b32 =
      parallel<Binary32Sweep>(binary32_chunks, plan, r.binary32, [&](std::uint64_t task, Binary32Sweep& s) {
        thread_local Block b;
        const oracle::PerMode<std::vector<float>> results{
            {std::vector<float>(block), std::vector<float>(block), std::vector<float>(block),
             std::vector<float>(block)}};
        b.other.assign(others.size(), results);
        b.other_negated.assign(others.size(), results);
        sweep_binary32_chunk(task, plan, dispatched, others, b, s,
                             digests.empty() ? nullptr : &digests[task]);
        progress.advance(binary32_weight * (std::min((task + 1) * chunk, count32) - task * chunk));
      });
  const auto b64 =
      parallel<Binary64Sample>(binary64_chunks, plan, r.binary64, [&](std::uint64_t task, Binary64Sample& s) {
        sample_binary64_chunk(task, plan, dispatched, s);
        progress.advance(std::min((task + 1) * chunk, plan.samples) - task * chunk);
      });
  r.complete = !(plan.stop && plan.stop->load());

  for (const auto& s : b32) {
    r.binary32.arguments += s.arguments;
    for (const Mode m : oracle::all_modes) r.binary32.oracle_mismatches[m] += s.oracle_mismatches[m];
    r.binary32.symmetry_mismatches += s.symmetry_mismatches;
    for (std::size_t p = 0; p < s.batch.size(); ++p) {
      r.binary32.batch[p].arguments += s.batch[p].arguments;
      for (const Mode m : oracle::all_modes)
        r.binary32.batch[p].oracle_mismatches[m] += s.batch[p].oracle_mismatches[m];
    }
    r.binary32.accuracy.merge(s.accuracy);
    for (const auto& e : s.examples) keep_example(r.binary32.examples, e);
    r.binary32.kernel_seconds += s.kernel_seconds;
  }
  if (!digests.empty()) {
    r.binary32.digested = true;
    r.binary32.digests.values.fill(COSDF_FNV1A64_BASIS);
    r.binary32.batch_digests.values.fill(COSDF_FNV1A64_BASIS);
    for (const auto& d : digests)
      for (const Mode m : oracle::all_modes) {
        r.binary32.digests[m] = cosdf_digest_chunk(r.binary32.digests[m], d.scalar[m]);
        r.binary32.batch_digests[m] = cosdf_digest_chunk(r.binary32.batch_digests[m], d.batch[m]);
      }
  }
  for (const auto& s : b64) {
    r.binary64.oracle_mismatches += s.oracle_mismatches;
    r.binary64.batch_oracle_mismatches += s.batch_oracle_mismatches;
    r.binary64.accuracy.merge(s.accuracy);
    for (const auto& e : s.examples) keep_example(r.binary64.examples, e);
    r.binary64.kernel_seconds += s.kernel_seconds;
  }
  return r;
}

} // namespace cosdf::report
