// report.html: one self-contained page per run, for a CI job to keep and
// show.  The verdict first, then every section as the terminal shows it
// (its tables as tables, what failed marked), the plots inline as SVG, and
// the run's cost.  It loads nothing: no script, no font, no image from
// elsewhere, and its Content-Security-Policy forbids any request, so that
// a browser opening it from a CI artifact fetches nothing.
#ifndef COSDF_REPORT_HTML_H
#define COSDF_REPORT_HTML_H

#include <string>
#include <vector>

#include "page.h"

namespace cosdf::report {

struct Plot {
  std::string caption;
  std::string svg; // gnuplot's document; whatever precedes its <svg> element is dropped
};

// failures: what the verdict names, none for PASS.  run: the run's time and
// the files it wrote, in a line.
std::string html_page(const std::vector<tools::Section>& sections, const std::vector<std::string>& failures,
                      const std::vector<Plot>& plots, const std::string& run);

// text with &, <, >, " and ' as character references.
std::string html_escape(const std::string& text);

} // namespace cosdf::report

#endif
