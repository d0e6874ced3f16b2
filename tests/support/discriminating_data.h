// Reader for the discriminating-argument data file: one case a line,
//   <argument bits> <rounding direction> <expected result bits> <evaluations>
// where <evaluations> names the wrong evaluations that give another result.
// Header-only and free of test frameworks, so that the stand-alone build
// checkers can use it too.
#ifndef COSDF_TESTS_DISCRIMINATING_DATA_H
#define COSDF_TESTS_DISCRIMINATING_DATA_H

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
  oracle::Mode mode;
  std::uint32_t want_bits;
  std::string evaluations;
};

inline std::vector<DiscriminatingCase> load_discriminating(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<DiscriminatingCase> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string x, mode, want, evaluations;
    if (!(fields >> x >> mode >> want >> evaluations))
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 4 fields");
    const auto m = oracle::parse_mode(mode);
    if (!m) throw std::runtime_error(path + ":" + std::to_string(number) + ": bad mode " + mode);
    cases.push_back({std::stoull(x, nullptr, 16), *m,
                     static_cast<std::uint32_t>(std::stoul(want, nullptr, 16)), evaluations});
  }
  if (cases.empty()) throw std::runtime_error(path + ": no cases");
  return cases;
}

} // namespace cosdf::test

#endif
