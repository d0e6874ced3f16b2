// The kernel against the MPFR oracle, bit for bit, in every rounding
// direction: on a seeded sample and on the arguments that were searched out
// to tell the fixed evaluation from plausible wrong ones; and what the data
// says those arguments expose, against MPFR models of the wrong evaluations.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "bits.h"
#include "discriminating_data.h"
#include "domain.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "sample.h"
#include "test_support.h"
#include "wrong_evaluations.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

class EveryMode : public testing::TestWithParam<Mode> {};

std::string mode_name(const testing::TestParamInfo<Mode>& info) { return std::string(name(info.param)); }

TEST_P(EveryMode, SeededSampleMatchesTheOracle) {
  const Mode mode = GetParam();
  const std::uint64_t seed = test_seed();
  const auto xs = sample_arguments(100000, seed);
  COSDF_ROUNDING(rounding, mode);
  int failures = 0;
  for (double x : xs) {
    const float got = __cosdf(x);
    const float want = cosdf::oracle::mpfr_cosdf(x, mode);
    if (!same_result(got, want) && ++failures <= 10) ADD_FAILURE() << mismatch(x, mode, got, want);
  }
  EXPECT_EQ(failures, 0) << "of " << xs.size() << " arguments, seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Oracle, EveryMode, testing::ValuesIn(cosdf::oracle::all_modes), mode_name);

TEST(DiscriminatingData, ExpectedResultsAreTheOraclesAndTheKernelGivesThem) {
  // The file's expected bits were written by the oracle when the search ran;
  // they must still be what it says, and what the kernel gives for every
  // argument and its negation in every direction, whichever direction the
  // argument was found for.
  const auto cases = load_discriminating(COSDF_DISCRIMINATING_DATA);
  for (const auto& c : cases)
    for (const Mode m : cosdf::oracle::all_modes) {
      const double x = as_double(c.x_bits);
      const float want = as_float(c.want(m));
      EXPECT_EQ(bits(cosdf::oracle::mpfr_cosdf(x, m)), c.want(m)) << hex_bits(x) << " " << name(m);
      COSDF_ROUNDING(rounding, m);
      for (const double arg : {x, -x}) {
        const float got = __cosdf(arg);
        EXPECT_TRUE(same_result(got, want)) << mismatch(arg, m, got, want) << " (exposes " << c.note << ")";
      }
    }
}

// The (direction, wrong evaluation) pairs a data line names:
// "direction:name,name;direction:name", where names hold ':' themselves.
std::set<std::pair<Mode, std::string>> named_exposures(const std::string& note) {
  std::set<std::pair<Mode, std::string>> named;
  std::istringstream groups(note);
  for (std::string group; std::getline(groups, group, ';');) {
    const auto colon = group.find(':');
    const auto mode = cosdf::oracle::parse_mode(group.substr(0, colon));
    if (colon == std::string::npos || !mode) {
      ADD_FAILURE() << "malformed exposure group '" << group << "' in " << note;
      continue;
    }
    std::istringstream names(group.substr(colon + 1));
    for (std::string name; std::getline(names, name, ',');) named.insert({*mode, name});
  }
  return named;
}

TEST(DiscriminatingData, EachArgumentExposesExactlyTheWrongEvaluationsItNames) {
  // In the domain and outside it: a wrong evaluation differs from the
  // expected bits in just the directions the line names it for, and one
  // that the line does not name gives the expected bits.  The models and
  // the oracle are MPFR; the search ran the evaluations on the processor.
  const auto wrong = wrong_evaluations();
  for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA)) {
    const double x = as_double(c.x_bits);
    const auto named = named_exposures(c.note);
    for (const Mode m : cosdf::oracle::all_modes)
      for (const auto& w : wrong) {
        const float got = w.eval(x, m);
        EXPECT_EQ(!same_result(got, as_float(c.want(m))), named.count({m, w.name}) == 1)
            << hex_bits(x) << " " << name(m) << " " << w.name << ": " << hex_bits(got) << ", expected "
            << hex_bits(as_float(c.want(m))) << " (line names " << c.note << ")";
      }
  }
}

TEST(DiscriminatingData, OutsideTheDomainEveryWrongEvaluationIsExposedInEveryDirection) {
  // The kernel returns the same polynomial value for |x| > pi/4, so a fault
  // confined there (a fused step only for large arguments) must show too.
  // In the domain no fused step can differ upward or downward; outside it
  // the sums cancel, and the data holds an argument for every pair.
  const auto wrong = wrong_evaluations();
  std::set<std::pair<Mode, std::string>> exposed;
  for (const auto& c : load_discriminating(COSDF_DISCRIMINATING_DATA)) {
    const double x = as_double(c.x_bits);
    if (!(x > cosdf::quarter_pi)) continue;
    for (const Mode m : cosdf::oracle::all_modes)
      for (const auto& w : wrong)
        if (!same_result(w.eval(x, m), as_float(c.want(m)))) exposed.insert({m, w.name});
  }
  for (const Mode m : cosdf::oracle::all_modes)
    for (const auto& w : wrong) EXPECT_EQ(exposed.count({m, w.name}), 1u) << w.name << " " << name(m);
}

} // namespace
