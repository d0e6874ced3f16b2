// The two measured sweeps: every binary32 argument in [-pi/4, pi/4] in all
// four rounding directions (bit-exactness of __cosdf and of the dispatched
// __cosdf_batch against the emulated oracle, the other batch paths on a
// stride, x against -x, and accuracy in round to nearest), and a seeded
// sample of binary64 arguments uniform on [-pi/4, pi/4] (accuracy, and bits
// in round to nearest).  Work is handed out in chunks to all threads.
#ifndef COSDF_REPORT_SWEEP_H
#define COSDF_REPORT_SWEEP_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "accuracy.h"
#include "domain.h"
#include "rounding.h"

namespace cosdf::report {

using ModeCounts = oracle::PerMode<std::uint64_t>;
// Per direction: whether it is checked.  A direction the
// arithmetic does not honour (soft-float, alpha without
// -mfp-rounding-mode=d) gives round-to-nearest bits, which are neither the
// kernel's fault nor a pass, so it is skipped.  Round to nearest is always
// checked: the accuracy figures are measured in it.
using Directions = oracle::PerMode<bool>;
// Sets each rounding direction in turn and asks probe (cosdf_rounds_as from
// cosdf_fp_environment.h, or a test's) whether the arithmetic rounds in it;
// a direction fesetround refuses is not honoured either.
Directions honoured_directions(int (*probe)(int direction));

struct Mismatch {
  std::uint64_t x_bits;
  std::string path; // "__cosdf", "__cosdf_batch" or a batch path's name
  oracle::Mode mode;
  std::uint32_t got, want;
  bool against_negation = false; // want is the result at -x, not the oracle's
};

// One batch entry point's share of the binary32 sweep.
struct PathSweep {
  std::string path;
  std::uint32_t stride = 1;    // every stride-th argument of the sweep
  std::uint64_t arguments = 0; // both signs
  ModeCounts oracle_mismatches{};
};

struct Binary32Sweep {
  std::uint64_t arguments = 0;           // both signs
  ModeCounts oracle_mismatches{};        // __cosdf
  std::uint64_t symmetry_mismatches = 0; // __cosdf(x) against __cosdf(-x)
  // __cosdf_batch (the dispatched path) on every argument, then each other
  // available path on a stride.
  std::vector<PathSweep> batch;
  Accuracy accuracy;
  std::vector<Mismatch> examples; // the first few mismatches
  // CPU time of all threads inside the calls of __cosdf and the batch
  // paths, on each thread's CPU clock around each block's calls.
  double kernel_seconds = 0;
  // The exhaustive digests (cosdf_digests.h) of __cosdf and of the
  // dispatched batch, per checked direction, when the sweep covers every
  // argument they stand for.
  bool digested = false;
  ModeCounts digests{}, batch_digests{};
};

struct Binary64Sample {
  std::uint64_t oracle_mismatches = 0;       // __cosdf, round to nearest
  std::uint64_t batch_oracle_mismatches = 0; // __cosdf_batch, round to nearest
  Accuracy accuracy;
  std::vector<Mismatch> examples;
  double kernel_seconds = 0;
};

// Positive binary32 values from first_bits to last_bits, every stride-th
// one, each with its negation; stride 1 over the default range is every
// binary32 argument in [-pi/4, pi/4].  The batch paths other than the
// dispatched one see every path_stride-th of those.
struct SweepPlan {
  std::uint32_t first_bits = 0;
  std::uint32_t last_bits = last_binary32;
  std::uint32_t stride = 1;
  std::uint32_t path_stride = 64;
  std::uint64_t samples = 100'000'000;
  std::uint64_t seed = 20261222;
  unsigned threads = 1;
  const std::atomic<bool>* stop = nullptr; // set: no new chunk starts
  Directions directions{true, true, true, true};
};

struct SweepResults {
  Binary32Sweep binary32;
  Binary64Sample binary64;
  bool complete = true; // false when stopped early
};

SweepResults run_sweeps(const SweepPlan& plan);

} // namespace cosdf::report

#endif
