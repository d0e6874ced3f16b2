#include "plots.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "domain.h"

namespace cosdf::report {
namespace {

const char* poly_script = R"gp(set terminal pngcairo size 1000,560 font ",11" noenhanced
set output "poly_error.png"
set title "Polynomial error cos x - P(x) on [0, pi/4], P evaluated exactly"
set xlabel "x"
set ylabel "cos x - P(x)"
set format y "%.1te%T"
set grid
set key bottom left
plot "poly_error.dat" using 1:2 with lines lw 2 title "cos x - P(x)", \
     "poly_extrema.dat" using 1:2 with points pt 7 ps 1.2 title "extrema"
)gp";

const char* ulp_script = R"gp(set terminal pngcairo size 1000,800 font ",11" noenhanced
set output "ulp_error.png"
set multiplot layout 2,1 title "Error of __cosdf in round to nearest against cos x, binned over |x| (512 bins)"
set xrange [0:0.7854]
set grid
set key bottom right opaque
set ylabel "error (binary32 ulps)"
set yrange [-0.56:0.56]
plot "ulp_error.dat" using 1:2:3 with filledcurves fs transparent solid 0.35 lc rgb "#1f77b4" \
       title "binary32 arguments: min to max", \
     "ulp_error.dat" using 1:4 with lines lc rgb "#d62728" title "binary64 sample: min", \
     "ulp_error.dat" using 1:5 with lines lc rgb "#ff7f0e" title "binary64 sample: max"
set xlabel "|x|"
set ylabel "largest |error| (ulps)"
set yrange [0.4996:0.5012]
set format y "%.4f"
plot "ulp_error.dat" using 1:6 with lines lw 2 lc rgb "#1f77b4" title "binary32 arguments", \
     "ulp_error.dat" using 1:7 with lines lc rgb "#ff7f0e" title "binary64 sample", \
     0.501 with lines dt 2 lc rgb "black" title "stated bound 0.501", \
     0.5 with lines dt 3 lc rgb "gray" notitle
unset multiplot
)gp";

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

} // namespace

std::string render_plots(const std::filesystem::path& dir, const PolynomialError& poly,
                         const SweepResults& sweeps) {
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
    std::ofstream(dir / "poly_error.gp") << poly_script;
    std::ofstream(dir / "ulp_error.gp") << ulp_script;
  }
  if (auto e = run_gnuplot(dir, "poly_error.gp"); !e.empty()) return e;
  return run_gnuplot(dir, "ulp_error.gp");
}

} // namespace cosdf::report
