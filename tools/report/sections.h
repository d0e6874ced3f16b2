// The report's sections (page.h), one for each thing it checked, built from
// the checks' results: what the terminal prints, what summary.json holds and
// what report.html shows all come from these.  A direction the arithmetic
// does not honour is "skipped" in the tables and null in the summary.
#ifndef COSDF_REPORT_SECTIONS_H
#define COSDF_REPORT_SECTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "build_info.h"
#include "discriminating.h"
#include "flags.h"
#include "page.h"
#include "polynomial.h"
#include "results.h"
#include "sweep.h"
#include "verdicts.h"

namespace cosdf::report {

using tools::Section;

Section build_section(const Build& b, const Machine& m, unsigned threads, bool quick,
                      const Directions& directions);
// file: the data file read, named as given.
Section discriminating_section(const DiscriminatingCheck& d, const std::string& file,
                               const Directions& directions);
Section flags_section(const FlagCheck& f);
Section bits_section(const SweepPlan& plan, const SweepResults& s, const Directions& directions);
// The sweep's digests against the published ones (read from file), in each
// checked direction; a run on a stride has none.
Section digests_section(const SweepResults& s, const std::string& file, const ModeCounts& published,
                        const Directions& directions);
Section accuracy_section(const SweepResults& s);
Section polynomial_section(const PolynomialError& poly);
// The figures only measurement speaks to, as rows of the one table of
// figures (proof::figures_section), and as the summary's
// "stated_vs_measured".
std::vector<proof::ProofRow> measured_rows(const std::vector<Row>& rows);
nlohmann::json stated_json(const std::vector<Row>& rows);
// What the figures above add up to; rounding_error is the proved bound on
// the binary64 rounding, or empty when the proofs could not run.
Section conclusion_section(const PolynomialError& poly, const SweepResults& s,
                           const std::string& rounding_error);

// The build a plot shows, in one line short enough for its title.
std::string plot_label(const Build& b, const Machine& m);

} // namespace cosdf::report

#endif
