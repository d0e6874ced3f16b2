// Reader for the data files of discriminating arguments and edge cases: one
// argument a line,
//   <argument bits> <expected bits: nearest upward downward towardzero> <note>
// where <note> names, per direction, the wrong evaluations that give another
// result there (discriminating.txt), or what the case is (edge_cases.txt).
// Header-only and free of test frameworks, so that the stand-alone build
// checkers can use it too.
#ifndef COSDF_TESTS_DISCRIMINATING_DATA_H
#define COSDF_TESTS_DISCRIMINATING_DATA_H

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rounding.h"

namespace cosdf::test {

struct DiscriminatingCase {
  std::uint64_t x_bits;
  std::array<std::uint32_t, 4> want_bits; // in oracle::all_modes order
  std::string note;                       // what the case exposes, or what it is

  std::uint32_t want(oracle::Mode m) const { return want_bits[static_cast<std::size_t>(m)]; }
};

inline std::vector<DiscriminatingCase> load_discriminating(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<DiscriminatingCase> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string x, want[4], note;
    if (!(fields >> x >> want[0] >> want[1] >> want[2] >> want[3] >> note))
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 6 fields");
    DiscriminatingCase c{std::stoull(x, nullptr, 16), {}, note};
    for (std::size_t m = 0; m < 4; ++m)
      c.want_bits[m] = static_cast<std::uint32_t>(std::stoul(want[m], nullptr, 16));
    cases.push_back(c);
  }
  if (cases.empty()) throw std::runtime_error(path + ": no cases");
  return cases;
}

} // namespace cosdf::test

#endif
