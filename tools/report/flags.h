// The status flags the kernel raises, exactly: each flag case of the
// conformance checker (cosdf_flag_cases.h) and its negation through
// __cosdf, and through every batch path on every length, alone among
// zeros and filling the batch (cosdf_batch_shapes.h), in every direction
// checked.  A flag raised that the evaluation does not raise, or one it
// raises but that is missing, is a mismatch.
#ifndef COSDF_REPORT_FLAGS_H
#define COSDF_REPORT_FLAGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "sweep.h"

namespace cosdf::report {

struct FlagMismatch {
  std::string path; // "__cosdf", "__cosdf_batch" or a batch path's name, with where
  oracle::Mode mode;
  std::uint64_t x_bits;
  int got, want; // sets of COSDF_RAISED_* flags
};

struct FlagCheck {
  int checked_flags = 0; // the flags this arithmetic raises at all, hence those checked
  std::uint64_t runs = 0;
  std::uint64_t mismatches = 0;
  std::vector<FlagMismatch> examples; // the first few
};

// Round to nearest and the other directions marked in directions.
FlagCheck check_flags(const Directions& directions);

// "invalid overflow inexact", or "none".
std::string flags_text(int flags);

} // namespace cosdf::report

#endif
