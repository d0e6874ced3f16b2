// The data files' format as every tool reads it (cosdf_data_file.h), the
// one rule by which results compare, and the words the checker uses for the
// wrong evaluations the data names (cosdf_evaluations.h).  The damaged
// files themselves are the command-line tests' (cli/damage_data.cmake).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "cosdf_data_file.h"
#include "cosdf_evaluations.h"
#include "discriminating_data.h"

namespace {

// The fields are the argument, then the results to nearest, upward, downward and toward zero, then
// the note. The value is positive, so rounding toward zero gives the downward bits, 0x3F7E7822.
const char* const good_line =
    "0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 downward:horner;towardzero:horner";

TEST(DataFile, AWellFormedLineReadsAsItsFields) {
  cosdf_data_case c{};
  char why[256] = "";
  // ASSERT rather than EXPECT, since the fields mean nothing after a failed parse; the parser's
  // reason is then printed.
  ASSERT_TRUE(cosdf_parse_data_line(good_line, std::strlen(good_line), &c, why, sizeof why)) << why;
  EXPECT_EQ(c.x, 0x3FBC02536583EBABu);
  EXPECT_EQ(c.want[0], 0x3F7E7823u);
  EXPECT_EQ(c.want[1], 0x3F7E7824u);
  EXPECT_EQ(c.want[2], 0x3F7E7822u);
  EXPECT_EQ(c.want[3], 0x3F7E7822u);
  // The note is compared through its length, so the test does not count on a terminator after it.
  EXPECT_EQ(std::string(c.note, c.note_length), "downward:horner;towardzero:horner");
}

// The length stops before the ending, whether that is one byte or two, so both forms give the
// parser the same bytes.
TEST(DataFile, CrLfIsALineEndingLikeLf) {
  const std::string lf = std::string(good_line) + "\n", crlf = std::string(good_line) + "\r\n";
  EXPECT_EQ(cosdf_line_length(lf.c_str()), std::strlen(good_line));
  EXPECT_EQ(cosdf_line_length(crlf.c_str()), std::strlen(good_line));
}

// Reasons are compared whole, so rewording a message in the parser means changing it here too. A
// doubled space leaves an empty field and is reported as a bad round-to-nearest result, not as a
// spacing error. Bytes count from 1: 18 for the argument, 4 times 11 for the spaced results, a
// space and the n make 64, so the stray carriage return is byte 65.
TEST(DataFile, EveryDamagedLineIsRefusedWithItsReason) {
  const struct {
    const char* line;
    const char* reason;
  } damaged[] = {
      {"0x3FBC02536583EBAB 0x13F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n",
       "the round-to-nearest result has 9 hexadecimal digits, not 8"},
      {"0x3FBC02536583EBA 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n",
       "the argument has 15 hexadecimal digits, not 16"},
      {"-0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n", "the argument has a sign"},
      {"0x3FBC02536583EBAB +0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n",
       "the round-to-nearest result has a sign"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E78G4 0x3F7E7822 0x3F7E7822 n",
       "the upward result is not 0x and 8 hexadecimal digits"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 3F7E7822 0x3F7E7822 n",
       "the downward result is not 0x and 8 hexadecimal digits"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822",
       "expected an argument, four results and a note, "
       "one space apart"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822",
       "expected an argument, four results and a note, one space apart"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n extra",
       "expected an argument, four results and a note, one space apart"},
      {"0x3FBC02536583EBAB  0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n",
       "the round-to-nearest result is not 0x and 8 hexadecimal digits"},
      {"0x3FBC02536583EBAB 0x3F7E7823 0x3F7E7824 0x3F7E7822 0x3F7E7822 n\r",
       "byte 65 is a control character or "
       "not ASCII"},
  };
  for (const auto& d : damaged) {
    // Fresh for each line, so a reason left by the line before cannot satisfy the comparison.
    cosdf_data_case c{};
    char why[256] = "";
    EXPECT_FALSE(cosdf_parse_data_line(d.line, std::strlen(d.line), &c, why, sizeof why)) << d.line;
    EXPECT_STREQ(why, d.reason) << d.line;
  }
}

TEST(DataFile, TheIntegrityLineReadsBackAsWritten) {
  char line[128];
  cosdf_integrity_line(line, sizeof line, 89, 0x8386366DF3D3DA36u);
  EXPECT_STREQ(line, "# integrity: 89 data lines, FNV-1a 64 0x8386366DF3D3DA36");
  unsigned long lines = 0;
  std::uint64_t hash = 0;
  ASSERT_TRUE(cosdf_parse_integrity_line(line, std::strlen(line), &lines, &hash));
  EXPECT_EQ(lines, 89u);
  EXPECT_EQ(hash, 0x8386366DF3D3DA36u);
  // In turn: a checksum of 15 digits, a signed count, and wording that lacks "data".
  for (const char* bad : {"# integrity: 89 data lines, FNV-1a 64 0x8386366DF3D3DA3",
                          "# integrity: -89 data lines, FNV-1a 64 0x8386366DF3D3DA36",
                          "# integrity: 89 lines, FNV-1a 64 0x8386366DF3D3DA36"})
    EXPECT_FALSE(cosdf_parse_integrity_line(bad, std::strlen(bad), &lines, &hash)) << bad;
}

TEST(DataFile, TheChecksumIsFnv1a64OfEachLineAndALineFeed) {
  // FNV-1a 64 of "a\n", from its definition: the basis, then for each byte
  // an exclusive or and a multiplication by the prime.
  const std::uint64_t prime = 0x100000001b3u;
  // Unsigned arithmetic wraps modulo 2^64, as FNV-1a needs. The call passes only the one byte "a",
  // so the function itself must add the line feed.
  const std::uint64_t want = ((0xcbf29ce484222325u ^ 'a') * prime ^ '\n') * prime;
  EXPECT_EQ(cosdf_data_line_hash(COSDF_FNV1A64_BASIS, "a", 1), want);
}

// Comparing floats with == would fail here twice over: a NaN differs from itself, and -0 equals
// +0. A NaN has all exponent bits set and a nonzero fraction, so 0x7F800001 is one and 0x7F800000
// is not.
TEST(Results, AnyNanMatchesAnyNanAndNothingElseDoes) {
  EXPECT_TRUE(cosdf_same_result(0xFFC00000u, 0x7FC00000u));
  EXPECT_TRUE(cosdf_same_result(0x7F800001u, 0xFFC00000u));
  EXPECT_FALSE(cosdf_same_result(0x7F800000u, 0xFFC00000u)); // infinity is not a NaN
  EXPECT_FALSE(cosdf_same_result(0xFFC00000u, 0x3F800000u));
  EXPECT_FALSE(cosdf_same_result(0x80000000u, 0x00000000u)); // -0 is not +0
  EXPECT_TRUE(cosdf_same_result(0x3F800000u, 0x3F800000u));
}

// An empty string stands for a refused name; the buffer is read only on success.
std::string phrase(const std::string& name) {
  char out[256];
  return cosdf_evaluation_phrase(name.data(), name.size(), out, sizeof out) ? out : "";
}

TEST(Evaluations, EveryWrongEvaluationTheDataNamesHasAPhrase) {
  std::set<std::string> names;
  for (const auto& c : cosdf::test::load_discriminating(COSDF_DISCRIMINATING_DATA)) {
    std::istringstream groups(c.note);
    for (std::string group; std::getline(groups, group, ';');) {
      // Only the first colon ends the direction, so "upward:fma:3a,horner" yields "fma:3a" and
      // "horner". Without a colon, find gives npos, and npos + 1 wraps to 0, so the whole group is
      // read as names.
      std::istringstream list(group.substr(group.find(':') + 1));
      for (std::string name; std::getline(list, name, ',');) names.insert(name);
    }
  }
  // Without this floor, an empty or misread data file would let the loop below pass with nothing
  // checked.
  EXPECT_GE(names.size(), 20u);
  for (const auto& name : names) EXPECT_NE(phrase(name), "") << name;
}

TEST(Evaluations, FusedSitesAreNamedByWhatTheyFuse) {
  EXPECT_EQ(phrase("fma:3a"), "fuses 1 + K2*x2");
  EXPECT_EQ(phrase("fma:4+7"), "fuses K6 + K8*x2 and low + x6*tail");
  EXPECT_EQ(phrase("fma:3a+3b+7"), "fuses 1 + K2*x2, (1 + K2*x2) + K4*x4 and low + x6*tail");
  // Refused are an empty site list, an unlisted site, a trailing plus, one site given five times,
  // and names that differ from "horner" by a suffix or by case.
  for (const char* unknown : {"fma:", "fma:5", "fma:3a+", "fma:3a+3a+3a+3a+3a", "horner2", "Horner"})
    EXPECT_EQ(phrase(unknown), "") << unknown;
}

} // namespace
