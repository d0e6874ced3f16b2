#include "plots.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "domain.h"
#include "stated_accuracy.h"

namespace cosdf::report {
namespace {

// Each plot's commands, drawn once as PNG and once as SVG (for the page):
// reset first, so that the second drawing starts as the first did.
const char* poly_script = R"gp(reset
set title "Polynomial error cos x - P(x) on [0, pi/4], P evaluated exactly\n".build
set xlabel "x"
set ylabel "cos x - P(x)"
set format y "%.1te%T"
set grid
set key bottom left
plot "poly_error.dat" using 1:2 with lines lw 2 title "cos x - P(x)", \
     "poly_extrema.dat" using 1:2 with points pt 7 ps 1.2 title "extrema"
)gp";

// The upper panel shows where results are misrounded, beside the prediction
// from the polynomial's error (a result is misrounded when a binary32
// midpoint falls between cos x and P(x): probability |cos x - P(x)| / ulp).
// The lower panel's range comes from the data (written in front of the
// script), so that a quick run's lower maxima are not cut off.
const char* ulp_script = R"gp(reset
set multiplot layout 2,1 title "__cosdf in round to nearest against cos x, over |x|\n".build
set xrange [0:0.7854]
set grid
set key horizontal top center opaque
set ylabel "not correctly rounded (%)"
set yrange [0:*]
set offsets 0, 0, graph 0.2, 0
plot "misrounded.dat" using 1:2 with steps lw 2 lc rgb "#ff7f0e" title "binary64 sample", \
     "misrounded.dat" using 1:3 with steps lc rgb "#1f77b4" title "binary32 arguments", \
     "misrounded.dat" using 5:4 with lines dt 2 lw 2 lc rgb "black" title "predicted: |cos x - P(x)| / ulp"
set offsets 0, 0, 0, 0
set xlabel "|x|"
set ylabel "largest |error| (ulps)"
set yrange [lower:upper]
set format y "%.4f"
set key horizontal below
plot "ulp_error.dat" using 1:6 with lines lw 2 lc rgb "#1f77b4" title "binary32 arguments", \
     "ulp_error.dat" using 1:7 with lines lc rgb "#ff7f0e" title "binary64 sample", \
     stated with lines dt 2 lc rgb "black" title sprintf("stated bound %g", stated), \
     0.5 with lines dt 3 lc rgb "gray" notitle
unset multiplot
)gp";

// Bins of the upper panel: groups of the fine bins, so that each holds
// enough misrounded results to show a rate.
constexpr int coarse = 8;

void write_value(std::ofstream& out, double v) {
  if (std::isfinite(v))
    out << ' ' << v;
  else
    out << " NaN"; // an empty bin: gnuplot leaves a gap
}

// gnuplot runs in dir with relative file names, so that no part of the
// folder's name is ever read as gnuplot or shell syntax.
std::string run_gnuplot(const std::filesystem::path& dir, const char* script) {
  const pid_t pid = fork();
  if (pid < 0) return "cannot start gnuplot";
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execlp("gnuplot", "gnuplot", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return "gnuplot did not finish";
  if (WEXITSTATUS(status) == 127) return "gnuplot not found (install gnuplot-nox)";
  if (WEXITSTATUS(status) != 0) return std::string("gnuplot failed on ") + script;
  return "";
}

// A gnuplot string literal of text: in double quotes, with \ and " escaped.
std::string gnuplot_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The driver of plot name.plot: name.png, then name.svg.
std::string both_drawings(const std::string& name, const char* size) {
  std::string gp;
  for (const auto& [terminal, extension] : {std::pair{"pngcairo", ".png"}, std::pair{"svg", ".svg"}}) {
    char drawing[200];
    std::snprintf(drawing, sizeof drawing,
                  "set terminal %s size %s font \",11\" noenhanced\nset output \"%s%s\"\nload \"%s.plot\"\n"
                  "set output\n",
                  terminal, size, name.c_str(), extension, name.c_str());
    gp += drawing;
  }
  return gp;
}

} // namespace

std::string render_plots(const std::filesystem::path& dir, const PolynomialError& poly,
                         const SweepResults& sweeps, const std::string& build) {
  {
    std::ofstream curve(dir / "poly_error.dat"), extrema(dir / "poly_extrema.dat");
    curve.precision(17);
    extrema.precision(17);
    for (const auto& [x, e] : poly.curve) curve << x << ' ' << e << '\n';
    for (const auto& [x, e] : poly.extrema) extrema << x << ' ' << e << '\n';
    std::ofstream ulp(dir / "ulp_error.dat");
    const Accuracy &a = sweeps.binary32.accuracy, &b = sweeps.binary64.accuracy;
    for (int i = 0; i < curve_bins; ++i) {
      ulp << quarter_pi * (i + 0.5) / curve_bins;
      for (double v : {a.curve_min[i], a.curve_max[i], b.curve_min[i], b.curve_max[i],
                       std::max(-a.curve_min[i], a.curve_max[i]), std::max(-b.curve_min[i], b.curve_max[i])})
        write_value(ulp, v);
      ulp << '\n';
    }
    std::ofstream rates(dir / "misrounded.dat");
    for (int i = 0; i < curve_bins; i += coarse) {
      std::uint64_t n64 = 0, w64 = 0, n32 = 0, w32 = 0;
      for (int k = i; k < i + coarse; ++k) {
        n64 += b.curve_arguments[k];
        w64 += b.curve_misrounded[k];
        n32 += a.curve_arguments[k];
        w32 += a.curve_misrounded[k];
      }
      // The mean of |cos x - P(x)| over the bin, from the polynomial's curve.
      const double from = quarter_pi * i / curve_bins, to = quarter_pi * (i + coarse) / curve_bins;
      double sum = 0;
      int points = 0;
      for (const auto& [x, e] : poly.curve)
        if (x >= from && x < to) {
          sum += std::fabs(e);
          ++points;
        }
      rates << from;
      write_value(rates, n64 ? 100.0 * static_cast<double>(w64) / static_cast<double>(n64) : NAN);
      write_value(rates, n32 ? 100.0 * static_cast<double>(w32) / static_cast<double>(n32) : NAN);
      write_value(rates, points ? 100.0 * sum / points * 0x1p24 : NAN);
      rates << ' ' << (from + to) / 2 << '\n'; // the prediction is drawn at the bin's middle
    }
    // The lower panel spans the largest errors, and at least [0.4996, 0.5012].
    double lower = 0.4996, upper = 0.5012;
    for (int i = 0; i < curve_bins; ++i)
      for (const Accuracy* acc : {&a, &b}) {
        const double m = std::max(-acc->curve_min[i], acc->curve_max[i]);
        if (std::isfinite(m)) lower = std::min(lower, m);
        if (std::isfinite(m)) upper = std::max(upper, m);
      }
    const double pad = (upper - lower) * 0.05;
    for (std::ofstream* f : {&curve, &extrema, &ulp, &rates}) {
      f->close();
      if (f->fail()) return "cannot write the plot data in " + dir.string();
    }
    const std::string label = "build = " + gnuplot_string(build) + "\n";
    std::ofstream(dir / "poly_error.plot") << poly_script;
    std::ofstream(dir / "ulp_error.plot") << ulp_script;
    std::ofstream(dir / "poly_error.gp") << label << both_drawings("poly_error", "1000,560");
    std::ofstream(dir / "ulp_error.gp") << label << "stated = " << stated::result_error_ulp
                                        << "\nlower = " << lower - pad << "\nupper = " << upper + pad << "\n"
                                        << both_drawings("ulp_error", "1000,800");
  }
  if (auto e = run_gnuplot(dir, "poly_error.gp"); !e.empty()) return e;
  return run_gnuplot(dir, "ulp_error.gp");
}

} // namespace cosdf::report
