// The report's two plots, rendered by gnuplot into the output folder as PNG
// and SVG: the polynomial's error curve over [0, pi/4], and the binned ulp
// error of the results against x.
#ifndef COSDF_REPORT_PLOTS_H
#define COSDF_REPORT_PLOTS_H

#include <filesystem>
#include <string>

#include "polynomial.h"
#include "sweep.h"

namespace cosdf::report {

// Writes the plots' data and scripts into dir and draws them; returns why
// not, or empty.  Each plot names the build it shows (build, one line).
std::string render_plots(const std::filesystem::path& dir, const PolynomialError& poly,
                         const SweepResults& sweeps, const std::string& build);

} // namespace cosdf::report

#endif
