// The certified figures, from Sollya (the polynomial's error) and Gappa (the
// rounding errors of the evaluation), run on the generated scripts as
// subprocesses with fixed arguments.
#ifndef COSDF_PROOF_CERTIFY_H
#define COSDF_PROOF_CERTIFY_H

#include <filesystem>
#include <string>
#include <vector>

#include "rounding.h"

namespace cosdf::proof {

// A certified enclosure [lo, hi], each bound rounded outward to binary64.
struct Enclosure64 {
  double lo, hi;
  double magnitude() const; // max |v| over the enclosure
};

struct Point {
  double x;
  Enclosure64 e; // cos x - P(x) at x
};

struct PolynomialCertificate {
  Enclosure64 supnorm; // sup |cos x - P(x)| over |x| <= the domain's end
  // Certified isolating intervals of the zeros of (cos x - P(x))' on
  // (0, pi/4]: exactly one zero in each, none elsewhere, unless some part of
  // the domain is undecided.
  std::vector<Enclosure64> critical, undecided;
  std::vector<Point> extrema; // interior extrema of cos x - P(x) on (0, pi/4], located numerically
  std::vector<Point> values;  // at pi/4, 0.8, 1 and 1.5
};

struct Certificates {
  PolynomialCertificate polynomial;
  oracle::PerMode<Enclosure64> rounding; // sum - P(x), per direction
};

// A program's exit status and its standard output and error, merged.
struct ProgramRun {
  int status;
  std::string output;
};

// Runs program (an absolute path) with args, no shell involved.  With
// stdout_file, the standard output goes there and output holds the error.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& stdout_file = {});

// Runs Sollya and the four Gappa scripts in script_dir, in parallel.
// Throws with the tool's output if a tool fails or prints no result.
Certificates certify(const std::filesystem::path& script_dir);

// The figures of Sollya's output (polynomial.sollya); throws on a line or a
// number it does not recognise.
PolynomialCertificate parse_sollya(const std::string& output);

// Gappa's enclosure of the goal in its output ("... in [a, b]").
Enclosure64 parse_gappa(const std::string& output);

} // namespace cosdf::proof

#endif
