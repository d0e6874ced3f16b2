// Reader for the data files of discriminating arguments and edge cases: one
// argument a line,
//   <argument bits> <expected bits: nearest upward downward towardzero> <note>
// where <note> names, per direction, the wrong evaluations that give another
// result there (discriminating.txt), or what the case is (edge_cases.txt).
// The format, its integrity line and the refusal of a damaged file are the
// conformance checker's own (cosdf_data_file.h), so that every tool reads the
// files alike.  Header-only and free of test frameworks, so that the
// stand-alone build checkers can use it too.
#ifndef COSDF_TESTS_DISCRIMINATING_DATA_H
#define COSDF_TESTS_DISCRIMINATING_DATA_H

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cosdf_data_file.h"
#include "rounding.h"

namespace cosdf::test {

struct DiscriminatingCase {
  std::uint64_t x_bits;
  std::array<std::uint32_t, 4> want_bits; // in oracle::all_modes order
  std::string note;                       // what the case exposes, or what it is

  std::uint32_t want(oracle::Mode m) const { return want_bits[static_cast<std::size_t>(m)]; }
};

// The cases of the file at path; throws std::runtime_error with the reason
// ("cannot open ...", or "data file damaged: ...") if it cannot be read or
// disagrees with its integrity line.
inline std::vector<DiscriminatingCase> load_discriminating(const std::string& path) {
  cosdf_data_reader r;
  if (!cosdf_data_open(&r, path.c_str())) throw std::runtime_error(r.error);
  std::vector<DiscriminatingCase> cases;
  cosdf_data_case c{};
  int status = 0;
  while ((status = cosdf_data_next(&r, &c)) > 0)
    cases.push_back({c.x, {c.want[0], c.want[1], c.want[2], c.want[3]}, std::string(c.note, c.note_length)});
  cosdf_data_close(&r);
  if (status < 0) throw std::runtime_error(r.error);
  return cases;
}

} // namespace cosdf::test

#endif
