// The batch form against the scalar routine's contract: every path this
// processor runs gives the oracle's bits in every direction, for any length
// and alignment, writes nothing past n, and raises exactly the flags the
// scalar calls on the same elements raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "bits.h"
#include "cosdf_batch_shapes.h"
#include "discriminating_data.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "sample.h"
#include "status_flags.h"
#include "test_support.h"

// Test names and messages show a path by name (found by argument-dependent
// lookup, hence in the path type's namespace).
static void PrintTo(const __cosdf_batch_path& p, std::ostream* os) { *os << p.name; }

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

using Path = __cosdf_batch_path;

// The dispatcher and every path the build has; those this processor cannot
// run are reported as skipped.
std::vector<Path> paths() {
  std::vector<Path> all(1 + COSDF_MAX_BATCH_PATHS);
  cosdf_checked_paths(all.data());
  all.resize(1 + __cosdf_batch_paths(all.data() + 1));
  return all;
}

class BatchPath : public testing::TestWithParam<Path> {
protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << GetParam().name << " is not available on this processor";
  }
};

// A seeded sample and the discriminating arguments with their negations,
// and the oracle's results for them in each direction: the same for every
// path, and the costly part, so computed once.
struct OracleSample {
  std::vector<double> xs;
  cosdf::oracle::PerMode<std::vector<float>> want;
};
const OracleSample& oracle_sample() {
  static const OracleSample sample = [] {
    OracleSample s{sample_arguments(20000, test_seed() + 3), {}};
    for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA)) {
      s.xs.push_back(as_double(c.x_bits));
      s.xs.push_back(-as_double(c.x_bits));
    }
    for (const Mode m : cosdf::oracle::all_modes)
      for (const double x : s.xs) s.want[m].push_back(cosdf::oracle::mpfr_cosdf(x, m));
    return s;
  }();
  return sample;
}

TEST_P(BatchPath, MatchesTheOracleInEveryDirection) {
  const auto& [xs, wants] = oracle_sample();
  std::vector<float> ys(xs.size());
  for (const Mode m : cosdf::oracle::all_modes) {
    {
      COSDF_ROUNDING(rounding, m);
      GetParam().run(xs.data(), ys.data(), xs.size());
    }
    int failures = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (!same_result(ys[i], wants[m][i]) && ++failures <= 10)
        ADD_FAILURE() << mismatch(xs[i], m, ys[i], wants[m][i]);
    EXPECT_EQ(failures, 0) << name(m);
  }
}

// The discriminating arguments and the edge cases, and their negations,
// laid through every length and lane of the path (cosdf_batch_shapes.h)
// in every direction, against the MPFR oracle: a wrong evaluation confined
// to one branch or one lane gives another result on some of them there.
TEST_P(BatchPath, EveryShapeGivesTheOraclesBitsOnTheDiscriminatingArguments) {
  std::vector<double> args;
  for (const char* file : {COSDF_DISCRIMINATING_DATA, COSDF_EDGE_CASE_DATA})
    for (const auto& c : load_discriminating(file)) {
      args.push_back(as_double(c.x_bits));
      args.push_back(-as_double(c.x_bits));
    }
  const std::size_t count = args.size();
  std::vector<double> tape(cosdf_tape_length(count));
  for (std::size_t k = 0; k < tape.size(); ++k) tape[k] = args[cosdf_tape_argument(k, count)];
  std::vector<float> ys(cosdf_longest_shape() + 2);
  struct Context {
    const std::vector<double>& tape;
    const std::vector<std::uint32_t>& want;
    Mode m;
    int failures = 0;
  };
  for (const Mode m : cosdf::oracle::all_modes) {
    std::vector<std::uint32_t> want(tape.size());
    for (std::size_t k = 0; k < tape.size(); ++k)
      want[k] = k < count ? bits(cosdf::oracle::mpfr_cosdf(tape[k], m)) : want[cosdf_tape_argument(k, count)];
    Context context{tape, want, m};
    {
      COSDF_ROUNDING(rounding, m);
      cosdf_check_shapes(
          &GetParam(), tape.data(), want.data(), count, ys.data(),
          [](void* c, const char* path, std::size_t n, std::size_t r, std::size_t i, std::uint32_t got) {
            auto& ctx = *static_cast<Context*>(c);
            if (++ctx.failures > 10) return;
            if (i >= n)
              ADD_FAILURE() << path << " n " << n << ": wrote " << hex_bits(as_float(got))
                            << (i == n ? " past y[n - 1]" : " before y[0]");
            else
              ADD_FAILURE() << path << " n " << n << " element " << i << ": "
                            << mismatch(ctx.tape[r + i], ctx.m, as_float(got), as_float(ctx.want[r + i]));
          },
          &context);
    }
    EXPECT_EQ(context.failures, 0) << name(m);
  }
}

// The streamed lengths' runs, traced through the tape: in every run every
// argument sits at every element of a pipeline turn inside the loop, and
// over the runs every argument passes through every pair at the batch's
// two ends, where the pipeline starts and finishes.  Counts even and odd,
// the data's own, and one too many for the loop, which must fall back to
// every offset.
TEST_P(BatchPath, StreamedLayoutsSendEveryArgumentThroughEveryTurnAndPair) {
  const Path& p = GetParam();
  if (!p.streamed_from) GTEST_SKIP() << p.name << " has no streamed lengths";
  const std::size_t turn = 4 * p.lanes, pair = 2 * p.lanes;
  std::size_t lengths[COSDF_MAX_SHAPES];
  const std::size_t shapes = cosdf_batch_shapes(&p, lengths);
  for (const std::size_t count : {std::size_t{2}, std::size_t{374}, std::size_t{375},
                                  p.streamed_from / (2 * turn), p.streamed_from / (2 * turn) + 1}) {
    const std::size_t period = cosdf_tape_period(count);
    for (std::size_t s = 0; s < shapes; ++s) {
      const std::size_t n = lengths[s];
      if (n < p.streamed_from) continue;
      std::size_t runs = 0;
      const std::size_t step = cosdf_run_step(&p, n, count, &runs);
      ASSERT_GT(runs, 0u);
      ASSERT_LT((runs - 1) * step, period) << "a run would read past the tape";
      if (turn * period > p.streamed_from / 2) {
        EXPECT_EQ(runs, period) << "count " << count << ": too many for the loop, yet not every offset";
        EXPECT_EQ(step, 1u);
        continue;
      }
      EXPECT_LT(runs, count) << "count " << count << ": the streamed length repeats per argument";
      const auto argument = [&](std::size_t run, std::size_t i) {
        return cosdf_tape_argument(run * step + i, count);
      };
      for (std::size_t run = 0; run < runs; ++run) {
        std::vector<char> seen(count * turn);
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i) seen[argument(run, i) * turn + i % turn] = 1;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0)
            << "count " << count << ", n " << n << ", run " << run
            << ": an argument misses an element of a turn";
      }
      std::vector<std::size_t> pairs;
      for (std::size_t at = 0; at < 2 * turn; ++at) pairs.push_back(at);
      for (std::size_t at = n - 4096; at + pair <= n; ++at) pairs.push_back(at);
      for (const std::size_t at : pairs) {
        std::vector<char> seen(count);
        for (std::size_t run = 0; run < runs; ++run)
          for (std::size_t j = 0; j < pair; ++j) seen[argument(run, at + j)] = 1;
        ASSERT_EQ(std::count(seen.begin(), seen.end(), 0), 0)
            << "count " << count << ", n " << n << ": an argument never passes through the pair at " << at;
      }
    }
  }
}

// Each special argument alone among zeros at every element of the short
// lengths, and at the ends of and filling the streamed ones, must raise
// exactly the flags of its own scalar call; an empty batch, given null
// pointers, touches nothing and raises nothing.
TEST_P(BatchPath, EveryShapeRaisesExactlyTheFlagsOfTheScalarCalls) {
  const double specials[] = {0.0,     0.1,     -0.1, 1e6, 0x1p-600, std::numeric_limits<double>::infinity(),
                             0x1p512, -0x1p512};
  std::vector<double> zeros(cosdf_longest_shape() + 1, 0.0);
  std::vector<float> ys(cosdf_longest_shape() + 2);
  struct Context {
    Mode m;
    double special;
    int want;
    int failures = 0;
  };
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    for (const double special : specials) {
      Context context{m, special, scalar_flags({special})};
      cosdf_check_shape_flags(
          &GetParam(), special, context.want, zeros.data(), ys.data(),
          [] { std::feclearexcept(FE_ALL_EXCEPT); }, [] { return std::fetestexcept(ieee_flags); },
          [](void* c, const char* path, std::size_t n, std::size_t at, int got) {
            auto& ctx = *static_cast<Context*>(c);
            if (++ctx.failures <= 10)
              ADD_FAILURE() << path << " " << name(ctx.m) << " special " << hex_bits(ctx.special) << " at "
                            << at << " of " << n << ": raised " << got << ", want " << (n ? ctx.want : 0);
          },
          &context);
      EXPECT_EQ(context.failures, 0) << name(m) << " special " << hex_bits(special);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_P(BatchPath, AnEmptyBatchTouchesNothing) {
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    std::feclearexcept(FE_ALL_EXCEPT);
    GetParam().run(nullptr, nullptr, 0);
    EXPECT_EQ(std::fetestexcept(ieee_flags), 0) << name(m);
  }
}

TEST_P(BatchPath, AnyLengthAndAlignmentWritesExactlyN) {
  // Lengths across every loop, remainder and tail shape (the pipelined loop
  // starts at 64 and takes two pairs of vectors a turn, so 64 to 79 give
  // four-lane vectors every way it can end), and one array
  // longer than 2^16 elements, which the batch streams as it does arrays
  // far larger than the caches; both arrays at every offset within a
  // 32-byte line, in every direction.  The scalar routine in the same
  // direction gives the expected bits.  An empty batch gets a null x, which
  // it must not read, and must raise no flag.
  constexpr float guard = 12345.0f;
  std::vector<double> source = sample_arguments(40, test_seed() + 4);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  lengths.push_back(70001);
  std::vector<double> values(lengths.back());
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = source[i % source.size()] * (1.0 + 1e-3 * static_cast<double>(i));
  std::vector<std::uint32_t> want(values.size());
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    for (std::size_t i = 0; i < values.size(); ++i) want[i] = bits(__cosdf(values[i]));
    for (std::size_t n : lengths)
      for (std::size_t in = 0; in < 4; ++in)
        for (std::size_t out = 0; out < 8; ++out) {
          std::vector<double> xs(in + n);
          std::copy_n(values.begin(), n, xs.begin() + static_cast<std::ptrdiff_t>(in));
          std::vector<float> ys(out + n + 1, guard);
          std::feclearexcept(FE_ALL_EXCEPT);
          GetParam().run(n == 0 ? nullptr : xs.data() + in, ys.data() + out, n);
          if (n == 0) {
            ASSERT_EQ(std::fetestexcept(ieee_flags), 0) << name(m) << ": an empty batch raised a flag";
          }
          for (std::size_t i = 0; i < out; ++i) ASSERT_EQ(bits(ys[i]), bits(guard)) << "wrote before y";
          for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(bits(ys[out + i]), want[i]) << name(m) << " n " << n << " element " << i;
          ASSERT_EQ(bits(ys[out + n]), bits(guard)) << "wrote past n = " << n;
        }
  }
}

TEST_P(BatchPath, RaisesExactlyTheFlagsOfTheScalarCalls) {
  // Zeros raise nothing, so one special element in a run of zeros shows
  // whether a lane, a block or the tail raises a flag it should not, or
  // loses one it should raise.  Every position of every length up to 80 (the
  // short and the long loop, each way the long one ends, each remainder), in
  // every direction.
  const double specials[] = {0.0,
                             0.1,
                             1e6,
                             0x1p-600,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::signaling_NaN(),
                             0x1p512};
  for (const Mode m : cosdf::oracle::all_modes) {
    COSDF_ROUNDING(rounding, m);
    for (double special : specials)
      for (std::size_t n = 1; n <= 80; ++n)
        for (std::size_t at = 0; at < n; ++at) {
          std::vector<double> xs(n, 0.0);
          xs[at] = special;
          std::vector<float> ys(n);
          const int want = scalar_flags(xs);
          std::feclearexcept(FE_ALL_EXCEPT);
          GetParam().run(xs.data(), ys.data(), n);
          const int got = std::fetestexcept(ieee_flags);
          ASSERT_EQ(got, want) << name(m) << " special " << hex_bits(special) << " at " << at << " of " << n;
        }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchPath, testing::ValuesIn(paths()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
