// The report's measurements on small ranges, against answers worked out here
// independently: MPFR for the correctly rounded cosine and the error of each
// result, long double for the polynomial's error.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bits.h"
#include "coefficients.h"
#include "cosdf_digests.h"
#include "digest_chains.h"
#include "discriminating.h"
#include "discriminating_data.h"
#include "domain.h"
#include "judge.h"
#include "mpfr_oracle.h"
#include "polynomial.h"
#include "reference_cos.h"
#include "sample.h"
#include "sweep.h"
#include "verdicts.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

// 0x1.ba24bcp-3: the kernel gives 0x3F7A0EA7, 0.5009 ulp from cos x, whose
// correctly rounded value is 0x3F7A0EA6.
constexpr std::uint32_t misrounded_bits = 0x3E5D125E;

TEST(Reference, KnownMisroundedArgument) {
  const double x = static_cast<double>(as_float(misrounded_bits));
  const float result = cosdf::oracle::mpfr_cosdf(x, Mode::nearest);
  EXPECT_EQ(bits(result), 0x3F7A0EA7u);
  EXPECT_EQ(bits(cosdf::oracle::correctly_rounded_cos(x, Mode::nearest)), 0x3F7A0EA6u);
  const double error = cosdf::oracle::ulp_error(result, x);
  EXPECT_GT(error, 0.5);
  EXPECT_LT(error, 0.501);
}

TEST(Reference, UlpErrorAtOneMatchesLongDouble) {
  // cos 1 lies in [1/2, 1), where a binary32 ulp is 2^-24.
  const long double want = (static_cast<long double>(as_float(0x3F0A5141)) - std::cos(1.0L)) * 0x1p24L;
  EXPECT_NEAR(cosdf::oracle::ulp_error(as_float(0x3F0A5141), 1.0), static_cast<double>(want), 1e-9);
}

TEST(Reference, PolynomialErrorMatchesLongDouble) {
  // Long double keeps about 64 bits: e(x) ~ 5e-11 comes out to about 1e-18.
  for (double x : {0.1, 0.2118, 0.5, cosdf::quarter_pi, 1.0}) {
    const long double lx = x, x2 = lx * lx;
    const long double p =
        1 + x2 * (cosdf::oracle::K2 +
                  x2 * (cosdf::oracle::K4 + x2 * (cosdf::oracle::K6 + x2 * cosdf::oracle::K8)));
    EXPECT_NEAR(cosdf::oracle::polynomial_error(x), static_cast<double>(std::cos(lx) - p), 1e-17) << x;
  }
}

// The sweep over a small range of binary32 arguments, with every figure
// recomputed from MPFR alone.
struct Expected {
  std::uint64_t arguments = 0, misrounded = 0;
  double max_ulp = 0;
  std::uint64_t max_ulp_argument = 0;
  std::array<std::uint64_t, cosdf::report::histogram_edges.size() + 1> histogram{};
};

Expected expected_over(std::uint32_t first, std::uint32_t last) {
  Expected e;
  for (std::uint32_t b = first; b <= last; ++b) {
    const double x = static_cast<double>(as_float(b));
    const float r = cosdf::oracle::mpfr_cosdf(x, Mode::nearest);
    const double err = std::fabs(cosdf::oracle::ulp_error(r, x));
    e.arguments += 2;
    if (bits(r) != bits(cosdf::oracle::correctly_rounded_cos(x, Mode::nearest))) e.misrounded += 2;
    if (err > e.max_ulp) {
      e.max_ulp = err;
      e.max_ulp_argument = b;
    }
    std::size_t bin = 0;
    while (bin < cosdf::report::histogram_edges.size() && err >= cosdf::report::histogram_edges[bin]) ++bin;
    e.histogram[bin] += 2;
  }
  return e;
}

struct Range {
  const char* what;
  std::uint32_t first, last;
  std::uint64_t at_least_misrounded; // so that the range exercises misrounding
};

class SmallRange : public testing::TestWithParam<Range> {};

TEST_P(SmallRange, SweepFiguresMatchAnMpfrRecount) {
  const Range& range = GetParam();
  cosdf::report::SweepPlan plan;
  plan.first_bits = range.first;
  plan.last_bits = range.last;
  plan.samples = 0;
  plan.threads = 2;
  const auto r = cosdf::report::run_sweeps(plan);
  const Expected e = expected_over(range.first, range.last);
  const auto& a = r.binary32.accuracy;
  EXPECT_EQ(r.binary32.arguments, e.arguments);
  for (auto m : r.binary32.oracle_mismatches.values) EXPECT_EQ(m, 0u);
  EXPECT_EQ(r.binary32.symmetry_mismatches, 0u);
  // The dispatched batch on every argument, the other paths on their stride.
  ASSERT_FALSE(r.binary32.batch.empty());
  EXPECT_EQ(r.binary32.batch[0].arguments, e.arguments);
  for (const auto& p : r.binary32.batch) {
    EXPECT_GT(p.arguments, 0u) << p.path;
    for (auto m : p.oracle_mismatches.values) EXPECT_EQ(m, 0u) << p.path;
  }
  EXPECT_GE(e.misrounded, range.at_least_misrounded);
  EXPECT_EQ(a.misrounded, e.misrounded);
  EXPECT_NEAR(a.max_ulp, e.max_ulp, 1e-9);
  EXPECT_EQ(a.max_ulp_argument, e.max_ulp_argument);
  EXPECT_EQ(a.histogram, e.histogram);
}

INSTANTIATE_TEST_SUITE_P(Report, SmallRange,
                         testing::Values(Range{"around the known misrounded argument", misrounded_bits - 3000,
                                               misrounded_bits + 3000, 2},
                                         Range{"up to pi/4", cosdf::last_binary32 - 6000,
                                               cosdf::last_binary32, 0},
                                         Range{"tiny arguments and zero", 0, 4000, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

// The judge against MPFR alone: uniform binary64 arguments, binary32 ones,
// and the discriminating arguments in the domain, which sit next to
// rounding boundaries of P and so next to midpoints of cos x, where the
// rounding is hardest to decide; and, in blocks of their own, arguments
// below 2^-12, where the judge's reference is a series.
void expect_judge_agrees_with_mpfr(const std::vector<double>& xs, int at_least_misrounded) {
  std::vector<float> rs(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) rs[i] = cosdf::oracle::mpfr_cosdf(xs[i], Mode::nearest);
  std::vector<double> errors(xs.size());
  std::unique_ptr<bool[]> correctly_rounded(new bool[xs.size()]);
  cosdf::report::judge(xs.data(), rs.data(), xs.size(), errors.data(), correctly_rounded.get());
  int failures = 0, misrounded = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const bool want = bits(rs[i]) == bits(cosdf::oracle::correctly_rounded_cos(xs[i], Mode::nearest));
    const double want_error = cosdf::oracle::ulp_error(rs[i], xs[i]);
    misrounded += !want;
    // The reference's error bound moves the error by at most 2^-29 ulp.
    if ((correctly_rounded[i] != want || std::fabs(errors[i] - want_error) > 0x1p-28) && ++failures <= 10)
      ADD_FAILURE() << hex_bits(xs[i]) << ": judged " << correctly_rounded[i] << " error " << errors[i]
                    << ", MPFR " << want << " error " << want_error;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(misrounded, at_least_misrounded); // the sample exercises the misrounded verdict
}

TEST(Judge, AgreesWithMpfrOnEveryVerdictAndToTheErrorsLastDigits) {
  std::mt19937_64 rng(test_seed() + 5);
  std::uniform_real_distribution<double> uniform(-cosdf::quarter_pi, cosdf::quarter_pi);
  std::uniform_int_distribution<std::uint32_t> float_bits(0, cosdf::last_binary32);
  std::vector<double> xs{0.0, static_cast<double>(as_float(misrounded_bits))};
  for (int i = 0; i < 20000; ++i) xs.push_back(uniform(rng));
  for (int i = 0; i < 20000; ++i) xs.push_back(static_cast<double>(as_float(float_bits(rng))));
  for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA))
    if (as_double(c.x_bits) <= cosdf::quarter_pi) xs.push_back(as_double(c.x_bits));
  expect_judge_agrees_with_mpfr(xs, 2);

  std::uniform_real_distribution<double> tiny_exponent(-100.0, -12.0);
  std::vector<double> tiny{0.0, std::nextafter(0x1p-12, 0.0)};
  for (int i = 0; i < 8190; ++i) tiny.push_back(std::exp2(tiny_exponent(rng)));
  expect_judge_agrees_with_mpfr(tiny, 0);
}

// "About 0.06 %" must not fail a correct kernel by chance: 10^5 samples and
// sixty-four seeds, each a pass.  The same rule still fails a rate twice the
// stated one once the sample can tell (10^6 samples).
class RateVerdict : public testing::Test {
protected:
  static const cosdf::report::PolynomialError& poly() {
    static const auto p = cosdf::report::analyse_polynomial(2000);
    return p;
  }
  static const cosdf::report::Row& rate_row(const std::vector<cosdf::report::Row>& rows) {
    for (const auto& r : rows)
      if (r.figure == "not correctly rounded, uniform arguments") return r;
    throw std::runtime_error("no rate row");
  }
};

TEST_F(RateVerdict, CorrectKernelAgreesOnEverySeed) {
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    cosdf::report::SweepPlan plan;
    plan.first_bits = plan.last_bits = misrounded_bits; // the binary32 part is not under test
    plan.samples = 100'000;
    plan.seed = seed;
    plan.threads = 2;
    const auto s = cosdf::report::run_sweeps(plan);
    const auto rows = cosdf::report::stated_vs_measured(poly(), s);
    const auto& row = rate_row(rows);
    EXPECT_EQ(row.verdict, cosdf::report::Verdict::agrees) << "seed " << seed << ": " << row.measured_text;
  }
}

TEST_F(RateVerdict, TwiceTheStatedRateDisagrees) {
  cosdf::report::SweepResults s;
  s.binary64.accuracy.arguments = 1'000'000;
  s.binary64.accuracy.misrounded = 1200; // 0.12 %
  EXPECT_EQ(rate_row(cosdf::report::stated_vs_measured(poly(), s)).verdict,
            cosdf::report::Verdict::disagrees);
  s.binary64.accuracy.misrounded = 537; // the rate a correct kernel has
  EXPECT_EQ(rate_row(cosdf::report::stated_vs_measured(poly(), s)).verdict, cosdf::report::Verdict::agrees);
}

// A machine whose arithmetic honours only round to nearest and toward zero,
// as the probe would find on sh4: the probe is asked with each direction in
// force, and the directions it refuses are compared nowhere.
std::array<int, 4> rounding_when_probed;
int honours_nearest_and_towardzero(int direction) {
  rounding_when_probed.at(static_cast<std::size_t>(direction)) = std::fegetround();
  return direction == 0 || direction == 3;
}

TEST(Directions, ThoseTheArithmeticDoesNotHonourAreSkipped) {
  rounding_when_probed.fill(-1);
  const cosdf::report::Directions d = cosdf::report::honoured_directions(honours_nearest_and_towardzero);
  EXPECT_EQ(d, (cosdf::report::Directions{true, false, false, true}));
  for (std::size_t m = 0; m < 4; ++m)
    EXPECT_EQ(rounding_when_probed[m], cosdf::oracle::fenv_constant(cosdf::oracle::all_modes[m])) << m;

  const auto cases = load_discriminating(COSDF_DISCRIMINATING_DATA);
  const auto check = cosdf::report::check_discriminating(cases, d);
  ASSERT_FALSE(check.entry_points.empty());
  // __cosdf compares each argument once; a batch path, each at every
  // element of every length, as many in each direction checked.
  for (const auto& e : check.entry_points) {
    const std::uint64_t each =
        e.path == "__cosdf" ? check.arguments : e.compared[cosdf::oracle::Mode::nearest];
    EXPECT_GE(each, check.arguments) << e.path;
    EXPECT_EQ(e.compared, (cosdf::report::ModeCounts{each, 0, 0, each})) << e.path;
    EXPECT_EQ(e.mismatches, (cosdf::report::ModeCounts{})) << e.path;
  }
}

// The binary64 sample is a function of the seed and the argument's index
// alone: the same figures on one thread and on three, over more than one
// chunk of work, and other figures for another seed.
TEST(Binary64Sample, IsTheSeedsOwnOnAnyNumberOfThreads) {
  const auto sample = [](unsigned threads, std::uint64_t seed) {
    cosdf::report::SweepPlan plan;
    plan.first_bits = plan.last_bits = 0x3F000000; // the binary32 part is not under test
    plan.samples = (1u << 20) + 4321;
    plan.seed = seed;
    plan.threads = threads;
    return cosdf::report::run_sweeps(plan).binary64.accuracy;
  };
  const auto one = sample(1, 7), three = sample(3, 7), other = sample(3, 8);
  EXPECT_EQ(one.arguments, (1u << 20) + 4321u);
  EXPECT_EQ(one.misrounded, three.misrounded);
  EXPECT_EQ(one.max_ulp_argument, three.max_ulp_argument);
  EXPECT_EQ(one.histogram, three.histogram);
  EXPECT_NE(one.max_ulp_argument, other.max_ulp_argument);
}

// Both ways of running the eight chains give the digests' definition, a
// chain at a time (cosdf_digest_pair in argument order), at lengths that
// leave the vector loop every remainder, and on chains that start apart: a
// lane, a half or a word of a pair swapped, or a remainder not hashed,
// shows.
TEST(DigestChains, EachChainIsTheDefinitionsInArgumentOrder) {
  constexpr std::size_t longest = 67;
  std::mt19937_64 rng(test_seed() + 7);
  std::vector<std::vector<float>> results(2 * cosdf::report::digest_chain_count, std::vector<float>(longest));
  for (auto& r : results)
    for (float& f : r) f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
  cosdf::report::ChainInputs in;
  cosdf::report::DigestChains start;
  for (std::size_t c = 0; c < in.size(); ++c) {
    in[c] = {results[2 * c].data(), results[2 * c + 1].data()};
    start[c] = rng();
  }
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                              std::size_t{16}, std::size_t{23}, longest}) {
    cosdf::report::DigestChains want = start;
    for (std::size_t c = 0; c < want.size(); ++c)
      for (std::size_t k = 0; k < n; ++k)
        want[c] = cosdf_digest_pair(want[c], std::bit_cast<std::uint32_t>(in[c].results[k]),
                                    std::bit_cast<std::uint32_t>(in[c].negated[k]));
    cosdf::report::DigestChains h = start, scalar = start;
    cosdf::report::digest_chains(h, in, n);
    cosdf::report::digest_chains_scalar(scalar, in, n);
    EXPECT_EQ(h, want) << "n = " << n;
    EXPECT_EQ(scalar, want) << "n = " << n;
  }
}

TEST(Polynomial, OneMinimumNearTheFirstStatedPeak) {
  const auto p = cosdf::report::analyse_polynomial(400, 0.1, 0.3);
  ASSERT_EQ(p.extrema.size(), 1u);
  const auto [x, e] = p.extrema[0];
  EXPECT_LT(e, 0);
  EXPECT_NEAR(x, 0.2118, 0.0001);
  // A true local minimum of e, to well below the grid step.
  for (double d : {-1e-6, 1e-6}) EXPECT_LT(e, cosdf::oracle::polynomial_error(x + d));
  EXPECT_DOUBLE_EQ(p.max_abs, -e);
}

TEST(Polynomial, NoExtremumWhereTheErrorIsMonotonic) {
  EXPECT_TRUE(cosdf::report::analyse_polynomial(200, 0.3, 0.4).extrema.empty());
}

TEST(Polynomial, FourAlternatingPeaksOnTheDomain) {
  const auto p = cosdf::report::analyse_polynomial(2000);
  ASSERT_EQ(p.extrema.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.extrema[i].second > 0, i % 2 == 1) << i;
    EXPECT_NEAR(std::fabs(p.extrema[i].second), 5.366e-11, 0.001e-11) << i;
  }
}

} // namespace
