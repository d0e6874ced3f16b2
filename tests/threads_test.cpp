// Reentrancy: threads calling the scalar and the batch form at the same time,
// each in its own rounding direction (the environment is per thread), all get
// the oracle's bits, from the batch's first call on.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "bits.h"
#include "discriminating_data.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "sample.h"

namespace {

using namespace cosdf::test;

TEST(Threads, ConcurrentCallersInDifferentModesGetTheirModesBits) {
  std::vector<double> xs = sample_arguments(5000, test_seed() + 1);
  for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA)) xs.push_back(as_double(c.x_bits));

  cosdf::oracle::PerMode<std::vector<float>> want;
  for (const auto m : cosdf::oracle::all_modes)
    for (double x : xs) want[m].push_back(cosdf::oracle::mpfr_cosdf(x, m));

  constexpr int threads = 8, rounds = 20;
  std::latch start(threads);
  std::atomic<long> mismatches{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      const auto m = cosdf::oracle::all_modes[static_cast<std::size_t>(t) % cosdf::oracle::all_modes.size()];
      cosdf::oracle::ScopedRounding rounding(m);
      if (!rounding.ok()) ++refused;
      start.arrive_and_wait();
      std::vector<float> ys(xs.size());
      // The batch first: right after the latch the threads race on its
      // first call, the one that chooses the path (under ctest each test
      // runs in a process of its own, so no earlier call has chosen it).
      for (int r = 0; r < rounds; ++r) {
        __cosdf_batch(xs.data(), ys.data(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
          if (!same_result(ys[i], want[m][i])) ++mismatches;
        for (std::size_t i = 0; i < xs.size(); ++i)
          if (!same_result(__cosdf(xs[i]), want[m][i])) ++mismatches;
      }
    });
  for (auto& t : pool) t.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
