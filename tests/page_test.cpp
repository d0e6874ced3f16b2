// The sections' renderings: the terminal's columns, and report.html, which
// must show text from outside (a data file's name, a compiler's) as text,
// mark what failed, and load nothing.

#include <gtest/gtest.h>

#include <string>

#include "html.h"
#include "page.h"

namespace {

using cosdf::tools::Section;

// One section for both renderers. Its heading, a paragraph and a table row carry the failure flag
// or the characters <, >, & and quotes, so that the terminal tests can expect them unchanged and
// the page tests can expect them escaped.
Section sample() {
  Section s{"Digests", "of <every> argument & its negation"};
  s.say("read from /tmp/a\"b'<script>.txt");
  // A negative width pads on the right, a positive one on the left, and 0 leaves the cell
  // unpadded. The reference matters: the rows must land in the section's own table, not in a copy.
  auto& t = s.table({{"", -8}, {"count", 6}, {"note", 0}});
  t.rows = {{{"nearest", "0", "as published"}}, {{"upward-and-more", "12", "differs"}, true}};
  s.say("MISMATCH x = 0x1", true);
  return s;
}

// Googletest allows one stdout capture at a time, so the capture is ended here before any
// expectation runs.
std::string printed(const Section& s) {
  testing::internal::CaptureStdout();
  cosdf::tools::print_text(s);
  return testing::internal::GetCapturedStdout();
}

// "upward-and-more" has 15 characters in a column of 8, so it is printed whole and the 6-wide
// count after it ends 7 places further right than in the row above. The failure flags leave no
// trace in this text.
TEST(PageText, ColumnsAlignAndAWideCellStillStandsApart) {
  EXPECT_EQ(printed(sample()), "Digests: of <every> argument & its negation\n"
                               "  read from /tmp/a\"b'<script>.txt\n"
                               "           count note\n"
                               "  nearest      0 as published\n"
                               "  upward-and-more    12 differs\n"
                               "  MISMATCH x = 0x1\n"
                               "\n");
}

// An empty description drops the colon after the title, each line of a paragraph gets its own
// indent, and the padding of the last column is cut, even after an empty cell.
TEST(PageText, NoLineEndsInSpacesAndLinesKeepTheirBreaks) {
  Section s{"Title", ""};
  s.say("first\nsecond   ");
  s.table({{"a", -10}, {"b", -10}}).rows = {{{"x", ""}}};
  EXPECT_EQ(printed(s), "Title\n  first\n  second\n  a         b\n  x\n\n");
}

class Html : public testing::Test {
protected:
  std::string page(const std::vector<std::string>& failures) {
    const cosdf::report::Plot plot{
        "the <error> curve",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<svg width=\"10\"><text>t</text></svg>"};
    return cosdf::report::html_page({sample()}, failures, {plot}, "Ran 1.0 s");
  }
};

TEST_F(Html, TextFromOutsideIsShownAsText) {
  const std::string p = page({});
  EXPECT_NE(p.find("read from /tmp/a&quot;b&#39;&lt;script&gt;.txt"), std::string::npos);
  EXPECT_NE(p.find("of &lt;every&gt; argument &amp; its negation"), std::string::npos);
  EXPECT_NE(p.find("<figcaption>the &lt;error&gt; curve</figcaption>"), std::string::npos);
  EXPECT_EQ(p.find("<script>"), std::string::npos);
}

TEST_F(Html, TheVerdictComesFirstAndNamesEachFailure) {
  // The verdict follows the failure list alone: the first page passes although its section holds a
  // flagged row and a flagged paragraph.
  const std::string pass = page({}), fail = page({"x and -x differ", "digests <differ>"});
  // A missing verdict fails here too, since npos is larger than any position.
  EXPECT_LT(pass.find("<h1>PASS</h1>"), pass.find("<h2>Digests</h2>"));
  EXPECT_EQ(pass.find("FAIL"), std::string::npos);
  EXPECT_LT(fail.find("<h1>FAIL</h1>"), fail.find("<h2>Digests</h2>"));
  EXPECT_NE(fail.find("<li class=\"alarm\">x and -x differ</li>"), std::string::npos);
  EXPECT_NE(fail.find("<li class=\"alarm\">digests &lt;differ&gt;</li>"), std::string::npos);
  EXPECT_NE(fail.find("<title>FAIL: Digests</title>"), std::string::npos);
}

TEST_F(Html, TablesKeepTheirAlignmentAndMarkWhatFailed) {
  const std::string p = page({});
  EXPECT_NE(p.find("<tr><td>nearest</td><td class=\"right\">0</td><td>as published</td></tr>"),
            std::string::npos);
  EXPECT_NE(p.find("<tr class=\"alarm\"><td>upward-and-more</td>"), std::string::npos);
  EXPECT_NE(p.find("<p class=\"alarm\">MISMATCH x = 0x1</p>"), std::string::npos);
}

// The plots are inline, without the XML prolog that is not allowed there,
// and the policy forbids every request.
TEST_F(Html, PlotsAreInlineAndNothingIsLoaded) {
  const std::string p = page({});
  // The svg tag must follow the figure tag directly, so the DOCTYPE has to go as well as the XML
  // line.
  EXPECT_NE(p.find("<figure>\n<svg width=\"10\"><text>t</text></svg>"), std::string::npos);
  EXPECT_EQ(p.find("<?xml"), std::string::npos);
  EXPECT_NE(p.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
  // "<script" is left open to catch a tag with attributes; the sample's escaped text does not
  // match it.
  for (const char* loads : {"src=", "<link", "<script", "url(", "@import"})
    EXPECT_EQ(p.find(loads), std::string::npos) << loads;
}

} // namespace
