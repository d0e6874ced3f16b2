// The fast emulated oracle that the report uses for its exhaustive run,
// against the MPFR oracle in every rounding direction: one argument at a
// time, and in the report's vectorised block loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

#include "bits.h"
#include "discriminating_data.h"
#include "domain.h"
#include "emulated_cosdf.h"
#include "emulation.h"
#include "mpfr_oracle.h"
#include "sample.h"
#include "test_support.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

// What the report feeds it: binary32 arguments of every magnitude (uniform
// over bit patterns below pi/4), binary64 arguments uniform on the domain and
// log-uniform down to 2^-100, and the searched discriminating arguments in
// the domain (the emulation's signs and Fast2Sum hold only there).
std::vector<double> emulation_arguments() {
  std::mt19937_64 rng(test_seed() + 2);
  std::uniform_int_distribution<std::uint32_t> float_bits(0, cosdf::last_binary32);
  std::uniform_real_distribution<double> uniform(-cosdf::quarter_pi, cosdf::quarter_pi);
  std::uniform_real_distribution<double> exponent(-100.0, std::log2(cosdf::quarter_pi));
  std::vector<double> xs{0.0, -0.0, 0x1p-149,
                         static_cast<double>(std::nextafter(static_cast<float>(cosdf::quarter_pi), 0.0f))};
  for (int i = 0; i < 100000; ++i) xs.push_back(static_cast<double>(as_float(float_bits(rng))));
  for (int i = 0; i < 50000; ++i) xs.push_back(uniform(rng));
  for (int i = 0; i < 50000; ++i) xs.push_back(std::exp2(exponent(rng)));
  for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA))
    if (as_double(c.x_bits) <= cosdf::quarter_pi) xs.push_back(as_double(c.x_bits));
  return xs;
}

class Emulation : public testing::TestWithParam<Mode> {};

TEST_P(Emulation, MatchesMpfrInEveryDirection) {
  const Mode mode = GetParam();
  COSDF_ROUNDING(nearest, Mode::nearest); // the emulation's own requirement
  int failures = 0;
  for (double x : emulation_arguments()) {
    const float got = cosdf::oracle::emulated_cosdf(x, mode);
    const float want = cosdf::oracle::mpfr_cosdf(x, mode);
    if (bits(got) != bits(want) && ++failures <= 10) ADD_FAILURE() << mismatch(x, mode, got, want);
  }
  EXPECT_EQ(failures, 0);
}

// The report's loops, compiled for the widest vector unit here (AVX-512,
// AVX2 or the baseline, whichever the processor has), on blocks whose
// lengths are not multiples of any vector width, so that the remainder
// lanes run too.  A contracted or reordered step, or a wrong lane select,
// differs from MPFR on the arguments near rounding boundaries.
TEST_P(Emulation, VectorisedBlocksMatchMpfrInEveryDirection) {
  const Mode mode = GetParam();
  COSDF_ROUNDING(nearest, Mode::nearest);
  const std::vector<double> xs = emulation_arguments();
  std::vector<float> got(xs.size());
  for (std::size_t first = 0, n = 1; first < xs.size(); first += n, n = n % 1031 + 7)
    cosdf::report::emulate_block(mode, xs.data() + first, got.data() + first, std::min(n, xs.size() - first));
  int failures = 0;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const float want = cosdf::oracle::mpfr_cosdf(xs[k], mode);
    if (bits(got[k]) != bits(want) && ++failures <= 10) ADD_FAILURE() << mismatch(xs[k], mode, got[k], want);
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Oracle, Emulation, testing::ValuesIn(cosdf::oracle::all_modes),
                         [](const auto& info) { return std::string(name(info.param)); });

} // namespace
