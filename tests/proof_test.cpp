// The threshold proofs are sharp: a claim that reaches one argument past a
// stated threshold must be refuted, at exactly that argument, and the result
// the refutation names must be the MPFR oracle's for that argument.  A NaN
// claim over a range where only some x give NaN is refuted too: a range of
// x2 that may hold NaN is not one that holds only NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bits.h"
#include "certify.h"
#include "cosdf_fp_environment.h"
#include "flushing.h"
#include "kernel.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "results.h"
#include "scripts.h"
#include "stated_accuracy.h"
#include "test_support.h"
#include "thresholds.h"

namespace {

using cosdf::oracle::Mode;
using namespace cosdf::test;

struct FalseClaim {
  cosdf::proof::Claim claim;
  std::uint64_t refuted_at; // the argument just past the threshold
};

void PrintTo(const FalseClaim& c, std::ostream* os) { *os << c.claim.arguments << " " << name(c.claim.mode); }

const FalseClaim false_claims[] = {
    {{"|x| <= 0x3F300000017CE860", Mode::nearest, 0, 0x3F300000017CE860, 0x3F800000}, 0x3F300000017CE860},
    {{"0x410E2D8401CF2F5F <= |x| < 2^512", Mode::nearest, 0x410E2D8401CF2F5F, 0x5FEFFFFFFFFFFFFF, 0x7F800000},
     0x410E2D8401CF2F5F},
    {{"0x410E2D8401CF2F60 <= |x| <= 2^512", Mode::nearest, 0x410E2D8401CF2F60, 0x5FF0000000000000,
      0x7F800000},
     0x5FF0000000000000},
    {{"2^511 <= |x| <= 2^512", Mode::nearest, 0x5FE0000000000000, 0x5FF0000000000000, 0x7FC00000},
     0x5FE0000000000000},
    {{"0 < |x| <= 0x3E50000000BCE860", Mode::upward, 1, 0x3E50000000BCE860, 0x3F800001}, 0x3E50000000BCE860},
};

class ThresholdProof : public testing::TestWithParam<FalseClaim> {};

TEST_P(ThresholdProof, RefutesAClaimOneArgumentTooLongAtThatArgument) {
  const FalseClaim& c = GetParam();
  const cosdf::proof::ClaimResult r = cosdf::proof::prove(cosdf::proof::Variant{}, c.claim);
  EXPECT_FALSE(r.proved);
  const double x = as_double(c.refuted_at);
  const float want = cosdf::oracle::mpfr_cosdf(x, c.claim.mode);
  char result[16] = "NaN";
  if (!std::isnan(want)) std::snprintf(result, sizeof result, "0x%08X", static_cast<unsigned>(bits(want)));
  char expected[160];
  std::snprintf(expected, sizeof expected, "x = 0x%016llX (%a) gives %s",
                static_cast<unsigned long long>(c.refuted_at), x, result);
  EXPECT_EQ(r.detail, expected);
}

INSTANTIATE_TEST_SUITE_P(OnePastEachThreshold, ThresholdProof, testing::ValuesIn(false_claims));

// The conformance checker's thresholds for flushed programs
// (cosdf_fp_environment.h) are proved here as they stand, in each set of
// modes under both rules of tininess, and each is sharp: from
// COSDF_NO_TINY_STEP_FROM up no step is tiny, and one argument lower is
// refuted in some direction; from each direction's threshold up to there the
// result is the MPFR oracle's IEEE one in every environment of those modes,
// and one argument lower it is not.
namespace flushing {

using cosdf::proof::Environment;
using cosdf::proof::Tininess;

constexpr int ftz = COSDF_FLUSHES_SUBNORMAL_RESULTS, daz = COSDF_ZEROES_SUBNORMAL_OPERANDS;
constexpr std::uint64_t infinity = 0x7FF0000000000000;

std::vector<Environment> environments(int modes) {
  std::vector<Environment> e;
  for (const Tininess t : {Tininess::after_rounding, Tininess::before_rounding})
    e.push_back({(modes & ftz) != 0, (modes & daz) != 0, t});
  return e;
}

TEST(FlushingThresholds, NoStepIsTinyFromTheCheckersBoundAndOneLowerIsRefuted) {
  int refuted = 0;
  for (const Mode m : cosdf::oracle::all_modes) {
    const cosdf::proof::Claim from{"", m, COSDF_NO_TINY_STEP_FROM, infinity, 0};
    const auto r = cosdf::proof::prove_no_tiny_step(cosdf::proof::Variant{}, from);
    EXPECT_TRUE(r.proved) << name(m) << ": " << r.detail;
    const cosdf::proof::Claim lower{"", m, COSDF_NO_TINY_STEP_FROM - 1, COSDF_NO_TINY_STEP_FROM - 1, 0};
    refuted += !cosdf::proof::prove_no_tiny_step(cosdf::proof::Variant{}, lower).proved;
  }
  EXPECT_GT(refuted, 0) << "the bound could be lower";
}

TEST(FlushingThresholds, EachDirectionsThresholdIsProvedAndSharp) {
  const cosdf::proof::Variant v;
  for (const int modes : {ftz, daz, ftz | daz}) {
    for (const Mode m : cosdf::oracle::all_modes) {
      const std::uint64_t threshold = cosdf_flushing_threshold(static_cast<int>(m), modes);
      const std::uint64_t first = threshold == 0 ? 0 : threshold, last = COSDF_NO_TINY_STEP_FROM - 1;
      const float want = cosdf::oracle::mpfr_cosdf(as_double(first), m);
      ASSERT_EQ(bits(want), bits(cosdf::oracle::mpfr_cosdf(as_double(last), m)));
      std::vector<Environment> all = environments(modes);
      all.push_back({}); // and IEEE
      for (const Environment& e : all) {
        const auto r = cosdf::proof::prove_in(v, {"", m, first, last, bits(want)}, e);
        EXPECT_TRUE(r.proved) << name(m) << ", " << e.describe() << ": " << r.detail;
      }
      if (threshold == 0) continue;
      const double below = as_double(threshold - 1);
      for (const Environment& e : environments(modes))
        EXPECT_NE(bits(cosdf::proof::flushed_cosdf(v, below, m, e)),
                  bits(cosdf::oracle::mpfr_cosdf(below, m)))
            << name(m) << ", " << e.describe() << ": x = " << hex_bits(below) << " is unchanged";
    }
  }
}

} // namespace flushing
// Sollya's output is read strictly: every line a known record, every figure
// a whole hexadecimal float.  Read loosely, "supnorm error error" was the
// enclosure [0, 0], which proves any bound.
TEST(SollyaOutput, ReadsEachFigureExactly) {
  const cosdf::proof::PolynomialCertificate c =
      cosdf::proof::parse_sollya("supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\n"
                                 "extremum 0x1.b1cff5bcd5a1ep-3 -0x1.d809c3e38dfdcp-35 -0x1p-35\n");
  EXPECT_EQ(bits(c.supnorm.lo), 0x3DCD809C4B80EDB7u);
  EXPECT_EQ(bits(c.supnorm.hi), 0x3DCD809C4B80EDB8u);
  ASSERT_EQ(c.extrema.size(), 1u);
  EXPECT_EQ(bits(c.extrema[0].x), 0x3FCB1CFF5BCD5A1Eu);
  EXPECT_EQ(bits(c.extrema[0].e.lo), 0xBDCD809C3E38DFDCu);
  EXPECT_EQ(bits(c.extrema[0].e.hi), 0xBDC0000000000000u);
}

TEST(SollyaOutput, RefusesWhatIsNotAFigure) {
  const char* const outputs[] = {
      "supnorm error error\n",
      "supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35junk\n",
      "supnorm [0x1.d8p-35;0x1.d9p-35] 0x1.d9p-35\n",
      "supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\nextremum 0x1.b1p-3 error error\n",
      "supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\nWarning: the precision was too low\n",
      "supnorm 0x1.d809c4b80edb7p-35\n",
      "supnorm 0x1.d809c4b80edb7p-35 1e-10\n",
      "extremum 0x1.b1p-3 -0x1p-35 -0x1p-35\n", // no supremum norm
  };
  for (const char* output : outputs)
    EXPECT_THROW(cosdf::proof::parse_sollya(output), std::runtime_error) << output;
}

// The proofs run the scripts they generate, never ones found in their work
// folder: with two roundings removed, Gappa proves a smaller bound for an
// evaluation that is not the kernel's.
TEST(ProofScripts, AreGeneratedForEachRunNotTakenFromTheWorkFolder) {
  namespace proof = cosdf::proof;
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "cosdf_tampered_scripts";
  const std::filesystem::path script = dir / proof::gappa_script(Mode::nearest);
  const proof::Variant v{};
  proof::write_scripts(proof::generate_scripts(v, COSDF_PROOF_TEMPLATES), dir);
  std::ifstream in(script);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  const std::string generated = text.str();
  std::string tampered = generated;
  for (const std::string step : {"k2x2 = rnd(K2 * x2);", "k4x4 = rnd(K4 * x4);"}) {
    const std::size_t at = tampered.find(step);
    ASSERT_NE(at, std::string::npos) << step;
    tampered.replace(at, step.size(), step.substr(0, 7) + step.substr(11, 7) + ";");
  }
  std::ofstream(script) << tampered;
  const double tampered_bound = proof::certify(dir).rounding[cosdf::oracle::Mode::nearest].magnitude();

  const proof::Kernel kernel{COSDF_KERNEL_SOURCE, __cosdf, load_discriminating(COSDF_DISCRIMINATING_DATA)};
  const proof::ProofResults r = proof::run_proofs(v, COSDF_PROOF_TEMPLATES, dir, kernel, nullptr);
  ASSERT_EQ(r.tool_failure, "");
  EXPECT_GT(r.certificates.rounding[cosdf::oracle::Mode::nearest].magnitude(), tampered_bound);
  std::ifstream after(script);
  std::ostringstream now;
  now << after.rdbuf();
  EXPECT_EQ(now.str(), generated);
}

// A proved bound is printed, and handed to Coq, rounded upward, so that the
// printed figure is still a bound: the midpoint distance 0.00090034516 ulp
// reads 0.0009004 (to nearest it would read 0.0009003, below the bound), and
// the polynomial's bound, the supremum norm's upper end to ten digits,
// 5.366452547e-11 (Sollya prints 5.366452546051848e-11), is read back as the
// binary64 value above that decimal, 0x1.d809c4b9750f3p-35 (the nearest,
// 0x1.d809c4b9750f2p-35, lies below it).
TEST(ProvedFigures, AreWrittenRoundedUpward) {
  namespace proof = cosdf::proof;
  EXPECT_EQ(proof::decimal_up(0.00090034516, 7), "0.0009004");
  EXPECT_EQ(proof::decimal_up(0.5009003451, 7), "0.5009004");
  EXPECT_EQ(proof::decimal_up(0.5, 7), "0.5000000"); // exact: not raised
  const proof::PolynomialBound b = proof::polynomial_bound(5.366452546051848e-11);
  EXPECT_EQ(b.text, "5.366452547e-11");
  EXPECT_EQ(b.value, 0x1.d809c4b9750f3p-35);
}

// The Coq model writes the coefficients as Gappa's Coq proofs write them,
// m * 2^e with m odd (Gappa 1.4.1 prints K2 as Float2 (-9007199205219969)
// (-54), and so on), so that Coq takes Gappa's terms for the model's by
// conversion; and every figure of the end theorem is put in.
TEST(CoqScripts, WriteGappasCoefficientsAndTheFigures) {
  namespace proof = cosdf::proof;
  proof::CoqFigures f;
  f.bound = "5.366452547e-11";
  f.sum_error = {0x1.06d5e0f507bd1p-52, 0x1.4000000000400p-51, 0x1.cd5e674167b1fp-52, 0x1.8d3f61b2deef3p-52};
  f.result_ulp = "0.5009004";
  f.midpoint_ulp = "0.0009005";
  f.boundary_ulp = {"", "0.0009006", "0.0009007", "0.0009008"};
  const auto scripts = proof::generate_coq_scripts(proof::Variant{}, COSDF_PROOF_TEMPLATES, f);
  std::string model, result;
  for (const auto& s : scripts) {
    if (s.file_name == proof::model_coq_script) model = s.text;
    if (s.file_name == proof::result_coq_script) result = s.text;
  }
  for (const char* k : {"Definition K2 : R := F2R (Float radix2 (-9007199205219969) (-54)).",
                        "Definition K4 : R := F2R (Float radix2 (3002396628393249) (-56)).",
                        "Definition K6 : R := F2R (Float radix2 (-6404139434057255) (-62)).",
                        "Definition K8 : R := F2R (Float radix2 (7198789868605545) (-68))."})
    EXPECT_NE(model.find(k), std::string::npos) << k;
  EXPECT_NE(model.find("  rnd64 (low + high)."), std::string::npos) << model;
  for (const char* figure : {"<= 0.5009004 * ulp32", "<= 0.0009005 * ulp32", "Zceil x) c (0.0009006 * ulp32)",
                             "Zfloor x) c (0.0009007 * ulp32)", "Ztrunc x) c (0.0009008 * ulp32)",
                             "<= 0x1.06d5e0f507bd1p-52.", "<= 0x1.40000000004p-51."})
    EXPECT_NE(result.find(figure), std::string::npos) << figure;
}

// A stated bound is checked as stated: its text "<= N" and the number the
// proofs compare with are the same (a statement "about +-1e-16" checked
// against 1e-15 let ten times the stated error pass).
TEST(StatedFigures, EachBoundIsCheckedAgainstTheNumberItsTextStates) {
  namespace stated = cosdf::stated;
  const std::pair<const char*, double> bounds[] = {
      {stated::polynomial_error_text, stated::polynomial_error},
      {stated::sum_error_nearest_text, stated::sum_error_nearest},
      {stated::sum_error_directed_text, stated::sum_error_directed},
      {stated::result_error_text, stated::result_error_ulp},
  };
  for (const auto& [text, bound] : bounds) {
    const std::string t = text;
    ASSERT_EQ(t.rfind("<= ", 0), 0u) << t;
    EXPECT_EQ(std::strtod(t.c_str() + 3, nullptr), bound) << t;
  }
}

// The number of extrema is proved, not counted from a numerical search: the
// rows hold only with exactly as many certified isolating intervals as peaks
// stated, none of the domain undecided, and each located extremum inside its
// interval.  The certificate is Sollya's output for the kernel's polynomial.
struct ExtremaCase {
  const char* name;
  std::string critical;             // the "critical" and "undecided" lines
  std::vector<std::size_t> failing; // the rows that must fail: 1 the count, 2-5 the extrema
};

void PrintTo(const ExtremaCase& c, std::ostream* os) { *os << c.name; }

const std::string sollya_extrema =
    "extremum 0x1.b1cff5bcd5a1ep-3 -0x1.d809c3e38dfdcp-35 -0x1.d809c3e38dfdbp-35\n"
    "extremum 0x1.cd3632beb47c4p-2 0x1.d809c3e124861p-35 0x1.d809c3e124862p-35\n"
    "extremum 0x1.431c6ed09f306p-1 -0x1.d809c3e1f8215p-35 -0x1.d809c3e1f8214p-35\n"
    "extremum 0x1.7deb4cd71dc59p-1 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\n";
const std::string four_critical = "critical 0x1.b1bc736440923p-3 0x1.b1d5955f94d67p-3\n"
                                  "critical 0x1.cd207c4d16df5p-2 0x1.cd399e486b239p-2\n"
                                  "critical 0x1.4317d9f4486fbp-1 0x1.43246af1f291dp-1\n"
                                  "critical 0x1.7de65d0673f53p-1 0x1.7dff7f01c8397p-1\n";

const ExtremaCase extrema_cases[] = {
    {"four isolated", four_critical, {}},
    {"one part undecided", four_critical + "undecided 0x1.8p-2 0x1.9p-2\n", {1}},
    {"three isolated", four_critical.substr(0, four_critical.rfind("critical")), {1, 5}},
    {"five isolated", four_critical + "critical 0x1.8p-1 0x1.81p-1\n", {1}},
    {"second located outside its interval",
     "critical 0x1.b1bc736440923p-3 0x1.b1d5955f94d67p-3\n"
     "critical 0x1.cd207c4d16df5p-2 0x1.cd3p-2\n"
     "critical 0x1.4317d9f4486fbp-1 0x1.43246af1f291dp-1\n"
     "critical 0x1.7de65d0673f53p-1 0x1.7dff7f01c8397p-1\n",
     {3}},
};

class ExtremaRows : public testing::TestWithParam<ExtremaCase> {};

TEST_P(ExtremaRows, HoldOnlyForTheCertifiedCount) {
  const ExtremaCase& c = GetParam();
  const auto certificate = cosdf::proof::parse_sollya(
      "supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\n" + c.critical + sollya_extrema);
  const auto rows = cosdf::proof::polynomial_rows(certificate, nullptr);
  ASSERT_GT(rows.size(), 6u);
  for (std::size_t i = 1; i <= 5; ++i)
    EXPECT_EQ(rows[i].pass, std::find(c.failing.begin(), c.failing.end(), i) == c.failing.end())
        << rows[i].figure;
}

INSTANTIATE_TEST_SUITE_P(Certificates, ExtremaRows, testing::ValuesIn(extrema_cases));

// A row that proves a figure checks the report's measurement of it against
// the statement too: the grid's extrema where and as large as stated, and
// the values at pi/4 and beyond to the stated digits.  The measurements are
// values that round to the stated digits, then each damaged in one place;
// the certificate is Sollya's output for the kernel's polynomial.
struct MeasuredCase {
  const char* name;
  void (*damage)(cosdf::proof::Measured&);
  std::vector<std::string> failing; // the rows' figures
};

void PrintTo(const MeasuredCase& c, std::ostream* os) { *os << c.name; }

const MeasuredCase measured_cases[] = {
    {"as stated", [](cosdf::proof::Measured&) {}, {}},
    {"second extremum elsewhere",
     [](cosdf::proof::Measured& m) { m.polynomial_extrema[1].first = 0.4510; },
     {"extremum 2 of cos x - P(x)"}},
    {"third extremum smaller",
     [](cosdf::proof::Measured& m) { m.polynomial_extrema[2].second = -5.300e-11; },
     {"extremum 3 of cos x - P(x)"}},
    {"last extremum not found",
     [](cosdf::proof::Measured& m) { m.polynomial_extrema.pop_back(); },
     {"interior extrema of cos x - P(x), 0 < x <= pi/4", "extremum 4 of cos x - P(x)"}},
    {"value at pi/4 off",
     [](cosdf::proof::Measured& m) { m.polynomial_at_quarter_pi = -5.370e-11; },
     {"cos x - P(x) at pi/4"}},
    {"value at 1 off",
     [](cosdf::proof::Measured& m) { m.polynomial_beyond[1].second = -3.5e-08; },
     {"cos x - P(x) at 1"}},
};

class MeasuredRows : public testing::TestWithParam<MeasuredCase> {};

TEST_P(MeasuredRows, FailWhereTheMeasurementMissesTheStatement) {
  const auto certificate = cosdf::proof::parse_sollya(
      "supnorm 0x1.d809c4b80edb7p-35 0x1.d809c4b80edb8p-35\n" + four_critical + sollya_extrema +
      "value 0x1.921fb54442d18p-1 -0x1.d7ee39bdbb83fp-35 -0x1.d7ee39bdbb83ep-35\n"
      "value 0x1.999999999999ap-1 -0x1.93a8ce90b1d7ep-33 -0x1.93a8ce90b1d7dp-33\n"
      "value 0x1p0 -0x1.266d8259b19b8p-25 -0x1.266d8259b19b7p-25\n"
      "value 0x1.8p0 -0x1.e979cca8d2a14p-18 -0x1.e979cca8d2a13p-18\n");
  cosdf::proof::Measured m;
  m.polynomial_max_abs = 5.3664e-11;
  m.polynomial_extrema = {
      {0.21182, -5.3664e-11}, {0.45040, 5.3664e-11}, {0.63108, -5.3664e-11}, {0.74594, 5.3664e-11}};
  m.polynomial_at_quarter_pi = -5.3652e-11;
  m.polynomial_beyond = {{0.8, -1.836e-10}, {1, -3.428e-08}, {1.5, -7.294e-06}};
  GetParam().damage(m);
  const auto rows = cosdf::proof::polynomial_rows(certificate, &m);
  ASSERT_EQ(rows.size(), 10u);
  const auto& failing = GetParam().failing;
  for (const auto& row : rows)
    EXPECT_EQ(row.pass, std::find(failing.begin(), failing.end(), row.figure) == failing.end()) << row.figure;
}

INSTANTIATE_TEST_SUITE_P(Measurements, MeasuredRows, testing::ValuesIn(measured_cases));

// The kernel's coefficients are read from its source by a strict parser:
// the bits of math/__cosdf.cpp, as its static_asserts state them, and a
// refusal of every definition that the parser could misread or miss.
TEST(KernelSource, GivesTheBitsOfItsCoefficients) {
  std::ifstream in(COSDF_KERNEL_SOURCE);
  std::ostringstream text;
  text << in.rdbuf();
  const auto c = cosdf::proof::kernel_coefficients(text.str());
  EXPECT_EQ(c.bits[0], 0xBFDFFFFFFD0C5E81u);
  EXPECT_EQ(c.bits[1], 0x3FA55553E1053A42u);
  EXPECT_EQ(c.bits[2], 0xBF56C087E80F1E27u);
  EXPECT_EQ(c.bits[3], 0x3EF99342E0EE5069u);
  const auto extremes = cosdf::proof::kernel_coefficients("constexpr double K2 = -0x1.0000000000001p-1022;\n"
                                                          "constexpr double K4 = 0x1.fffffffffffffp+1023;\n"
                                                          "constexpr double K6 = 0x1.0000000000000p0;\n"
                                                          "constexpr double K8 = -0x1.8000000000000p-3;\n");
  EXPECT_EQ(extremes.bits[0], 0x8010000000000001u);
  EXPECT_EQ(extremes.bits[1], 0x7FEFFFFFFFFFFFFFu);
  EXPECT_EQ(extremes.bits[2], 0x3FF0000000000000u);
  EXPECT_EQ(extremes.bits[3], 0xBFC8000000000000u);
}

TEST(KernelSource, RefusesWhatItCannotReadExactly) {
  const std::string k468 = "constexpr double K4 = 0x1.55553e1053a42p-5;\n"
                           "constexpr double K6 = -0x1.6c087e80f1e27p-10;\n"
                           "constexpr double K8 = 0x1.99342e0ee5069p-16;\n";
  const std::string sources[] = {
      "constexpr double K2 = -0x1.ffffffd0c5e8p-2;\n" + k468,                       // 12 digits
      "constexpr double K2 = -0.49999999862;\n" + k468,                             // decimal
      "constexpr double K2 = -0x1.FFFFFFD0C5E81p-2;\n" + k468,                      // upper case
      "constexpr double K2 = -0x1.ffffffd0c5e81p-1023;\n" + k468,                   // subnormal exponent
      "constexpr double K2 = -0x1.ffffffd0c5e81p-2 + 0;\n" + k468,                  // an expression
      "  const double K2 = -0x1.ffffffd0c5e81p-2;\n" + k468,                        // spelt otherwise
      "static constexpr double K2 = -0x1.ffffffd0c5e81p-2;\n" + k468,               // spelt otherwise
      k468,                                                                         // K2 missing
      "constexpr double K2 = -0x1.ffffffd0c5e81p-2;\n" + k468 + k468.substr(0, 44), // K4 twice
  };
  for (const std::string& source : sources)
    EXPECT_THROW(cosdf::proof::kernel_coefficients(source), std::runtime_error) << source;
}

} // namespace
