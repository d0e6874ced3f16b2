/*
 * Turns finished measurements into the pieces of the report. Each section builder reads its inputs
 * as const, keeps no state between calls, and fills one Section three ways: tables and lines for a
 * reader, a JSON summary for machines, and failure strings where a check did not hold. The small
 * helpers at the top keep text and JSON consistent, above all in showing a direction that was not
 * checked as "skipped" or null, so that it is not taken for a clean zero. Other functions convert
 * rows with verdicts into proof rows or JSON, and condense the build into a one-line label.
 */
#include "sections.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "accuracy.h"
#include "rounding.h"
#include "text_format.h"

namespace cosdf::report {
namespace {

using nlohmann::json;
using tools::Column;
using tools::format;
using tools::hex32;
using tools::hex64;

// An empty whole gives "0.0000 %" instead of dividing by zero. The factor 100 is applied in
// binary64 before the division: 1 of 8 gives "12.5000 %".
std::string percent(std::uint64_t part, std::uint64_t whole) {
  return format("%.4f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
}

// The unscaled counterpart of percent() for the JSON summary, with the same rule that an empty
// whole counts as 0: 1 of 8 gives 0.125.
double fraction(std::uint64_t part, std::uint64_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string count(std::uint64_t n) { return std::to_string(n); }

using oracle::all_modes;
using oracle::Mode;

// Makes an owned string, since the callers concatenate it and use it as a JSON key.
std::string mode_name(Mode m) { return std::string(oracle::name(m)); }

// Sums over all directions without asking whether each was checked. Callers take a nonzero total
// as a mismatch, so the counter of a skipped direction has to stay at zero.
std::uint64_t total(const ModeCounts& counts) {
  std::uint64_t sum = 0;
  for (const Mode m : all_modes) sum += counts[m];
  return sum;
}

// One key per direction, checked or not, so the object has the same keys on every machine. Null
// means the direction was not checked, 0 that it was checked and nothing differed.
json modes_json(const ModeCounts& counts, const Directions& directions) {
  json j;
  for (const Mode m : all_modes) j[mode_name(m)] = directions[m] ? json(counts[m]) : json(nullptr);
  return j;
}

// A table of counts per direction, its rows named in a first column.
std::vector<Column> mode_columns() {
  // The unnamed first column takes the row's label. The directions follow in the order of
  // all_modes, which mode_row() must also use for its cells to land under the right heading.
  std::vector<Column> c{{"", -16}};
  for (const Mode m : all_modes) c.push_back({mode_name(m), 12});
  return c;
}

// Builds a row to match mode_columns(). Its flag is set as soon as one direction has a nonzero
// count, and the cell of an unchecked direction reads "skipped" in place of a number.
tools::Row mode_row(const std::string& label, const ModeCounts& counts, const Directions& directions) {
  tools::Row r{{label}, total(counts) != 0};
  for (const Mode m : all_modes) r.cells.push_back(directions[m] ? count(counts[m]) : "skipped");
  return r;
}

// Lists the directions whose entry equals honoured, so the same function names the checked ones
// (true) and the skipped ones (false). The result is empty when there are none, which
// build_section() uses as its test.
std::string directions_text(const Directions& directions, bool honoured) {
  std::string s;
  for (const Mode m : all_modes)
    if (directions[m] == honoured) s += (s.empty() ? "" : ", ") + mode_name(m);
  return s;
}

// The JSON form of directions_text(). It starts as an explicit array, so that an empty list is
// written as [] and not as null.
json directions_json(const Directions& directions, bool honoured) {
  json j = json::array();
  for (const Mode m : all_modes)
    if (directions[m] == honoured) j.push_back(mode_name(m));
  return j;
}

// The direction, and for a result that differs from the one at -x, that
// comparison: "nearest", "x vs -x upward".
std::string mode_text(const Mismatch& e) {
  return (e.against_negation ? "x vs -x " : "") + mode_name(e.mode);
}

// Bit patterns are written as hexadecimal strings: a JSON number could not carry a NaN, and the
// exact bits are what was compared.
json mismatch_json(const Mismatch& e) {
  return {{"x", hex64(e.x_bits)},
          {"path", e.path},
          {"mode", mode_text(e)},
          {"got", hex32(e.got)},
          {"expected", hex32(e.want)}};
}

// Gives x twice: its bits, to reproduce the case exactly, and its value in %a, which is exact too
// but readable. The longest %a text of a binary64 value is about 25 characters, so 40 are enough.
std::string mismatch_text(const Mismatch& e) {
  char x[40];
  std::snprintf(x, sizeof x, "%a", std::bit_cast<double>(e.x_bits));
  return "MISMATCH x = " + hex64(e.x_bits) + " (" + x + ") " + e.path + " " + mode_text(e) + ": got " +
         hex32(e.got) + " expected " + hex32(e.want);
}

// An absent value becomes null, so a reader can tell it from a figure that is 0.
json optional_json(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

const char* verdict_name(Verdict v) {
  return v == Verdict::agrees ? "agrees" : v == Verdict::disagrees ? "disagrees" : "informational";
}

// Writes each bin with its own limits, so that the JSON can be read without knowing the edges.
// Each bin starts where the previous one ended, the first at 0: edges 0.25 and 0.5 would give 0 to
// 0.25, 0.25 to 0.5, and 0.5 to null.
json histogram_json(const Accuracy& a) {
  json histogram = json::array();
  double lower = 0;
  for (std::size_t i = 0; i < a.histogram.size(); ++i) {
    // The last bin is open above: "to" is null.
    const json upper = i < histogram_edges.size() ? json(histogram_edges[i]) : json(nullptr);
    histogram.push_back({{"from", lower}, {"to", upper}, {"count", a.histogram[i]}});
    // The open last bin has no edge to read, so lower stays as it is there; without the test this
    // would index past the edges.
    if (i < histogram_edges.size()) lower = histogram_edges[i];
  }
  return histogram;
}

} // namespace

// Describes the conditions of the run. Flushed subnormals and directions that are not honoured are
// marked in the text and recorded in the summary, but this section adds no failure for them.
Section build_section(const Build& b, const Machine& m, unsigned threads, bool quick,
                      const Directions& directions) {
  Section s{"cosdf-report " + b.version, std::string("__cosdf and __cosdf_batch on [-pi/4, pi/4]") +
                                             (quick ? ", quick (strided subset)" : "")};
  auto& t = s.table({{"", -14}, {"", 0}}, false);
  t.rows = {{{"compiler", b.compiler}},
            {{"kernel flags", b.kernel_flags}},
            {{"build type", b.build_type}},
            {{"commit", b.commit}},
            {{"date", m.date}},
            {{"processor", m.cpu_model}},
            {{"vector units", m.vector_features}},
            {{"batch path", m.batch_path + " (dispatched)"}}};
  // Flushed subnormals change the bits of arguments whose evaluation meets
  // one (none of the binary32 arguments on the domain), so say it plainly.
  const bool flushing = m.flush_to_zero || m.denormals_are_zero;
  t.rows.push_back({{"environment", (flushing ? "NOT IEEE: " : "") + m.subnormals}, flushing});
  t.rows.push_back({{"threads", std::to_string(threads)}});
  // A direction the arithmetic rounds to nearest instead can tell nothing
  // about the kernel: skipped, and said so.
  const std::string skipped = directions_text(directions, false);
  if (!skipped.empty())
    s.say("NOT HONOURED: " + skipped +
              " (this machine's binary64 arithmetic ignores the direction); not checked",
          true);
  // Checked and skipped directions are both listed, so a later reader of the JSON can tell which
  // directions the null counts elsewhere belong to.
  s.summary["build"] = {{"compiler", b.compiler},
                        {"kernel_flags", b.kernel_flags},
                        {"build_type", b.build_type},
                        {"version", b.version},
                        {"commit", b.commit},
                        {"date", m.date},
                        {"cpu_model", m.cpu_model},
                        {"vector_features", m.vector_features},
                        {"batch_path", m.batch_path},
                        {"flush_to_zero", m.flush_to_zero},
                        {"denormals_are_zero", m.denormals_are_zero},
                        {"subnormals", m.subnormals},
                        {"directions_checked", directions_json(directions, true)},
                        {"directions_skipped", directions_json(directions, false)},
                        {"threads", threads}};
  return s;
}

// Goes through the entry points once to fill the table and the JSON counts, then again for the
// explanations, so that the whole table is complete before any path's mismatches are discussed.
Section discriminating_section(const DiscriminatingCheck& d, const std::string& file,
                               const Directions& directions) {
  Section s{"Discriminating arguments", std::to_string(d.arguments) + " (" + file +
                                            " and negations) in every direction,\n"
                                            "against the MPFR oracle (any NaN matching any NaN)"};
  // Counts comparisons, not arguments: one argument is compared in several directions and at
  // several positions, so this exceeds d.arguments by far.
  std::uint64_t results = 0;
  for (const auto& e : d.entry_points) results += total(e.compared);
  s.say("(each batch path: every length its structure implies, each argument at every element; " +
        count(results) + " results)");
  auto& t = s.table(mode_columns());
  json mismatches;
  for (const auto& e : d.entry_points) {
    t.rows.push_back(mode_row(e.path, e.mismatches, directions));
    mismatches[e.path] = modes_json(e.mismatches, directions);
  }
  for (const auto& e : d.entry_points) {
    // A path without mismatches needs no diagnosis. For the others, consistent_with names the
    // wrong evaluations that differ on the same arguments, which hints at what the path computes
    // instead.
    if (!total(e.mismatches)) continue;
    s.failures.push_back("discriminating mismatches in " + e.path);
    std::string fits;
    for (const auto& w : e.consistent_with) fits += (fits.empty() ? "" : ", ") + w;
    s.say(e.path + " differs exactly where " +
              (fits.empty() ? "no evaluation named in the data file differs"
                            : "this wrong evaluation does: " + fits),
          true);
  }
  for (const auto& e : d.examples) s.say(mismatch_text(e), true);
  s.summary["discriminating_file"] = file;
  s.summary["discriminating_arguments"] = d.arguments;
  s.summary["discriminating_mismatches"] = mismatches;
  s.summary["discriminating_results"] = results;
  // push_back turns the missing key into an array, so "discriminating_examples" exists in the
  // summary only when there is at least one example.
  for (const auto& e : d.examples) s.summary["discriminating_examples"].push_back(mismatch_json(e));
  return s;
}

// When no flag can be checked, the section says so and returns early without a failure. Its
// mismatch count is then null, not 0, because nothing was compared.
Section flags_section(const FlagCheck& f) {
  if (f.checked_flags == 0) {
    Section s{"Status flags", "this arithmetic raises none; not checked"};
    s.summary["flags"] = {{"checked", json::array()}, {"runs", 0}, {"mismatches", nullptr}};
    return s;
  }
  Section s{"Status flags",
            flags_text(f.checked_flags) +
                ", exactly:\nthe flag cases and their negations through __cosdf and every batch path\n"
                "on every length, alone among zeros and filling the batch"};
  s.say(count(f.runs) + " runs, " + count(f.mismatches) + " mismatches", f.mismatches != 0);
  json examples = json::array();
  for (const auto& e : f.examples) {
    // The same two forms of x as in mismatch_text(), but with the raised and expected flags in
    // place of result bits.
    char x[40];
    std::snprintf(x, sizeof x, "%a", std::bit_cast<double>(e.x_bits));
    s.say("MISMATCH x = " + hex64(e.x_bits) + " (" + x + ") " + e.path + " " + mode_name(e.mode) +
              ": raised " + flags_text(e.got) + ", expected " + flags_text(e.want),
          true);
    examples.push_back({{"x", hex64(e.x_bits)},
                        {"path", e.path},
                        {"mode", mode_name(e.mode)},
                        {"raised", flags_text(e.got)},
                        {"expected", flags_text(e.want)}});
  }
  if (f.mismatches) s.failures.push_back("status flag mismatches");
  s.summary["flags"] = {{"checked", flags_text(f.checked_flags)},
                        {"runs", f.runs},
                        {"mismatches", f.mismatches},
                        {"examples", examples}};
  return s;
}

// Joins two sweeps: the binary32 arguments in each checked direction, and the binary64 samples in
// round to nearest alone. The first entry of b.batch is treated as __cosdf_batch itself and is
// read without a test, so the list must not be empty.
Section bits_section(const SweepPlan& plan, const SweepResults& r, const Directions& directions) {
  const Binary32Sweep& b = r.binary32;
  Section s{"Bit-exactness", count(b.arguments) + " binary32 arguments" +
                                 (plan.stride > 1 ? format(" (stride %.0f)", plan.stride) : "") +
                                 " in every direction, against the emulated oracle\n"
                                 "(error-free transformations, cross-checked with MPFR in the tests)"};
  auto& t = s.table(mode_columns());
  t.rows.push_back(mode_row("__cosdf", b.oracle_mismatches, directions));
  for (const Mode m : all_modes)
    if (b.oracle_mismatches[m]) s.failures.push_back("__cosdf oracle mismatches in " + mode_name(m));
  json others = json::object();
  // Entry 0 runs on the same arguments as __cosdf and is shown by its bare name. Later entries may
  // take only some of them, which the label shows: a stride of 8 reads " 1/8". Only these go into
  // others, since entry 0 has summary keys of its own.
  for (std::size_t p = 0; p < b.batch.size(); ++p) {
    const PathSweep& ps = b.batch[p];
    t.rows.push_back(mode_row(p == 0 ? ps.path : ps.path + format(" 1/%.0f", ps.stride), ps.oracle_mismatches,
                              directions));
    if (total(ps.oracle_mismatches)) s.failures.push_back(ps.path + " oracle mismatches");
    if (p > 0)
      others[ps.path] = {{"binary32_stride", ps.stride * plan.stride},
                         {"binary32_arguments", ps.arguments},
                         {"oracle_mismatches", modes_json(ps.oracle_mismatches, directions)}};
  }
  s.say("__cosdf x vs -x: " + count(b.symmetry_mismatches) + " mismatches", b.symmetry_mismatches != 0);
  if (b.symmetry_mismatches) s.failures.push_back("x and -x differ");
  // Both functions are added up only to decide the mark and the failure; the line and the summary
  // keep the two counts apart.
  const std::uint64_t sample_mismatches = r.binary64.oracle_mismatches + r.binary64.batch_oracle_mismatches;
  s.say(count(r.binary64.accuracy.arguments) + " binary64 samples in round to nearest: __cosdf " +
            count(r.binary64.oracle_mismatches) + ", __cosdf_batch " +
            count(r.binary64.batch_oracle_mismatches) + " mismatches",
        sample_mismatches != 0);
  if (sample_mismatches) s.failures.push_back("oracle mismatches on binary64 samples");
  json& j = s.summary;
  // Set to an empty array first, so the key is present even when neither sweep recorded an
  // example.
  j["mismatch_examples"] = json::array();
  for (const auto* examples : {&b.examples, &r.binary64.examples})
    for (const auto& e : *examples) {
      s.say(mismatch_text(e), true);
      j["mismatch_examples"].push_back(mismatch_json(e));
    }
  j["binary32_arguments"] = b.arguments;
  j["binary32_stride"] = plan.stride;
  j["binary64_samples"] = r.binary64.accuracy.arguments;
  j["binary64_seed"] = plan.seed;
  j["oracle_mismatches"] = modes_json(b.oracle_mismatches, directions);
  j["oracle_mismatches_binary64_nearest"] = r.binary64.oracle_mismatches;
  j["symmetry_mismatches"] = b.symmetry_mismatches;
  j["batch_oracle_mismatches"] = modes_json(b.batch[0].oracle_mismatches, directions);
  j["batch_oracle_mismatches_binary64_nearest"] = r.binary64.batch_oracle_mismatches;
  // The strides in here are relative to all binary32 arguments, hence the product above: a path at
  // stride 8 within a sweep at stride 16 is recorded as 128.
  j["other_batch_paths"] = others;
  return s;
}

// Compares the digests of the sweep with the published ones, direction by direction. A digest
// covers the complete set of arguments, so a strided sweep has nothing to compare: the summary is
// then null and no failure is added.
Section digests_section(const SweepResults& r, const std::string& file, const ModeCounts& published,
                        const Directions& directions) {
  const Binary32Sweep& b = r.binary32;
  if (!b.digested) {
    Section s{"Exhaustive digests", "not computed (the sweep does not cover every binary32 argument)"};
    s.summary["digests"] = nullptr;
    return s;
  }
  Section s{"Exhaustive digests", "every binary32 argument, x and -x (published in " + file + ")"};
  auto& t = s.table({{"", -12}, {"__cosdf", -20}, {"__cosdf_batch", -20}, {"", 0}});
  json modes;
  for (const Mode m : all_modes) {
    // An unchecked direction gets a marked row and a null, and no failure. The continue keeps its
    // digests from being compared with the published one.
    if (!directions[m]) {
      t.rows.push_back({{mode_name(m), "not checked (not honoured)"}, true});
      modes[mode_name(m)] = nullptr;
      continue;
    }
    // The scalar and the batch digest must both equal the same published value, so a match also
    // shows that the two functions agree with each other.
    const bool match = b.digests[m] == published[m] && b.batch_digests[m] == published[m];
    t.rows.push_back({{mode_name(m), hex64(b.digests[m]), hex64(b.batch_digests[m]),
                       match ? "as published" : "published " + hex64(published[m])},
                      !match});
    if (!match) s.failures.push_back("the exhaustive digests differ in " + mode_name(m));
    modes[mode_name(m)] = {{"__cosdf", hex64(b.digests[m])},
                           {"__cosdf_batch", hex64(b.batch_digests[m])},
                           {"published", hex64(published[m])},
                           {"match", match}};
  }
  s.summary["digests"] = {{"file", file}, {"directions", modes}};
  return s;
}

// Only reports figures and adds no failure: whether a figure agrees with its stated value is
// expressed by the verdicts that stated_json() and measured_rows() read.
Section accuracy_section(const SweepResults& r) {
  const Accuracy &a32 = r.binary32.accuracy, &a64 = r.binary64.accuracy;
  Section s{"Accuracy", "round to nearest, against the correctly rounded binary32 cosine"};
  char where32[40], where64[40];
  // The argument is kept as a bit pattern. For binary32 it is narrowed to 32 bits, reinterpreted
  // as float and then widened, which is exact: 0x3f000000 becomes 0.5 and prints as 0x1p-1.
  std::snprintf(where32, sizeof where32, "%a",
                static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(a32.max_ulp_argument))));
  std::snprintf(where64, sizeof where64, "%a", std::bit_cast<double>(a64.max_ulp_argument));
  auto& worst = s.table({{"", -20}, {"max |error|", -14}, {"at x", -42}, {"not correctly rounded", 0}});
  worst.rows = {
      {{"binary32 arguments", format("%#.5g ulp", a32.max_ulp),
        hex32(a32.max_ulp_argument) + " (" + where32 + ")", percent(a32.misrounded, a32.arguments)}},
      {{"binary64 sample", format("%#.5g ulp", a64.max_ulp),
        hex64(a64.max_ulp_argument) + " (" + where64 + ")", percent(a64.misrounded, a64.arguments)}}};
  // The rows of the first table are complete by now and worst is not used again, so nothing here
  // depends on that reference outliving the second call to table().
  auto& h = s.table(
      {{"|error| (ulp)", -22}, {"binary32 arguments", 23}, {"", 10}, {"binary64 sample", 23}, {"", 10}});
  double lower = 0;
  // One index serves both histograms, which must therefore have the same bins. The limits run as
  // in histogram_json(), with text such as "[0.25, 0.5)" and "[0.5, inf)" for the last bin.
  for (std::size_t i = 0; i < a32.histogram.size(); ++i) {
    const std::string range = i < histogram_edges.size()
                                  ? format("[%g, ", lower) + format("%g)", histogram_edges[i])
                                  : format("[%g, inf)", lower);
    h.rows.push_back({{range, count(a32.histogram[i]), percent(a32.histogram[i], a32.arguments),
                       count(a64.histogram[i]), percent(a64.histogram[i], a64.arguments)}});
    if (i < histogram_edges.size()) lower = histogram_edges[i];
  }
  json& j = s.summary;
  j["max_ulp"] = a32.max_ulp;
  j["max_ulp_argument"] = hex32(a32.max_ulp_argument);
  j["max_ulp_binary64"] = a64.max_ulp;
  j["max_ulp_argument_binary64"] = hex64(a64.max_ulp_argument);
  j["misrounded_fraction"] = fraction(a32.misrounded, a32.arguments);
  j["misrounded_fraction_binary64"] = fraction(a64.misrounded, a64.arguments);
  j["histogram"] = {{"binary32", histogram_json(a32)}, {"binary64", histogram_json(a64)}};
  return s;
}

// The maximum is printed without a sign because it is an absolute value; the other errors carry an
// explicit one, which shows on which side of cos x the polynomial lies at that point.
Section polynomial_section(const PolynomialError& poly) {
  Section s{"Polynomial error", "cos x - P(x) on [0, pi/4], P evaluated exactly"};
  auto& t = s.table({{"", -26}, {"cos x - P(x)", 0}}, false);
  t.rows.push_back({{"max |cos x - P(x)|", format("%.4e", poly.max_abs)}});
  for (const auto& [x, e] : poly.extrema)
    t.rows.push_back({{"extremum at " + format("%.5f", x), format("%+.4e", e)}});
  t.rows.push_back({{"at pi/4", format("%+.4e", poly.at_quarter_pi)}});
  for (const auto& [x, e] : poly.beyond) t.rows.push_back({{"at " + format("%g", x), format("%+.3e", e)}});
  json& j = s.summary;
  j["poly_max_abs_error"] = poly.max_abs;
  j["poly_extrema"] = json::array();
  for (const auto& [x, e] : poly.extrema) j["poly_extrema"].push_back({{"x", x}, {"error", e}});
  j["poly_error_at_quarter_pi"] = poly.at_quarter_pi;
  // As these errors are appended without creating the array first, the key is absent when
  // poly.beyond is empty, unlike "poly_extrema".
  for (const auto& [x, e] : poly.beyond) j["poly_error_beyond"].push_back({{"x", x}, {"error", e}});
  return s;
}

// Puts measured figures into the form of proof rows, so that both kinds can stand in one table.
// The proved column gets "-", and the basis is marked as measurement. A row passes unless its
// verdict is disagrees, so an informational row passes too.
std::vector<proof::ProofRow> measured_rows(const std::vector<Row>& rows) {
  std::vector<proof::ProofRow> out;
  out.reserve(rows.size());
  for (const auto& r : rows)
    out.push_back({r.figure, r.stated_text, r.measured_text, "-", r.verdict != Verdict::disagrees,
                   r.verdict == Verdict::informational,
                   r.tolerance ? "measured, within the tolerance shown" : "measured",
                   proof::ProofRow::Basis::measurement});
  return out;
}

// Keeps rows without a stated or measured figure and writes null for the gap; a NaN measurement
// counts as such a gap, as JSON has no NaN. The "tolerance" key is present only for rows that have
// one.
json stated_json(const std::vector<Row>& rows) {
  json j = json::array();
  for (const auto& r : rows) {
    json row = {{"figure", r.figure},
                {"relation", r.relation},
                {"stated", optional_json(r.stated)},
                {"measured", std::isnan(r.measured) ? json(nullptr) : json(r.measured)},
                {"unit", r.unit},
                {"verdict", verdict_name(r.verdict)}};
    if (r.tolerance) row["tolerance"] = *r.tolerance;
    j.push_back(row);
  }
  return j;
}

// Writes the closing summary from figures passed in, taking the larger of the binary32 and
// binary64 values where a limit is given. An empty rounding_error means that no proved figure is
// available and prints "(unproved)". The section adds neither summary keys nor failures.
Section conclusion_section(const PolynomialError& poly, const SweepResults& r,
                           const std::string& rounding_error) {
  const Accuracy &a32 = r.binary32.accuracy, &a64 = r.binary64.accuracy;
  Section s{"In short", ""};
  // Every figure here is one measured or proved above.
  std::string text =
      "The polynomial itself is within " + format("%.1e", poly.max_abs) + " of cos x, with " +
      std::to_string(poly.extrema.size()) + " interior extrema;\nthe binary64 rounding adds " +
      (rounding_error.empty() ? "(unproved)" : rounding_error) + ", so every result is within " +
      format("%.4f", std::max(a32.max_ulp, a64.max_ulp)) +
      " ulp of cos x\nand only results whose cosine sits within " +
      format("%.4f", std::max(a32.max_misrounded_distance, a64.max_misrounded_distance)) +
      " ulp of a binary32 midpoint round\nthe other way: " + percent(a64.misrounded, a64.arguments) +
      " of uniform arguments";
  // Compares the two misrounded fractions by cross-multiplying, which needs no division and so no
  // test for an empty sweep. The explanation is added only if the binary32 fraction really is the
  // smaller one.
  if (a32.misrounded * a64.arguments < a64.misrounded * a32.arguments)
    text += ". Binary32 arguments crowd towards zero,\nwhere the result is exactly 1, hence their smaller "
            "fraction (" +
            percent(a32.misrounded, a32.arguments) + ")";
  s.say(text + ".");
  return s;
}

// The compiler without its path, the kernel's flags without the warnings,
// the processor and path, the commit.
std::string plot_label(const Build& b, const Machine& m) {
  // Splits the flags at spaces: find() gives npos after the last flag, which min() turns into the
  // end of the string, and at = end + 1 then ends the loop. Empty pieces from double spaces are
  // dropped. "-O2 -Wall -g -fno-math-errno" becomes "-O2 -fno-math-errno".
  std::string flags;
  for (std::size_t at = 0; at < b.kernel_flags.size();) {
    const std::size_t end = std::min(b.kernel_flags.find(' ', at), b.kernel_flags.size());
    const std::string flag = b.kernel_flags.substr(at, end - at);
    // Drops whatever begins with -W, which includes options handed on to other tools such as -Wl,
    // but only the exact flag -g; a variant like -g3 stays.
    if (!flag.empty() && flag.rfind("-W", 0) != 0 && flag != "-g") flags += (flags.empty() ? "" : " ") + flag;
    at = end + 1;
  }
  // A compiler text without " (" is kept whole, since npos as a length means the rest of the
  // string. A commit shorter than 12 characters is also kept as it is.
  return b.compiler.substr(0, b.compiler.find(" (")) + " " + flags + "; " + m.cpu_model + ", " +
         m.batch_path + "; commit " + b.commit.substr(0, 12);
}

} // namespace cosdf::report
