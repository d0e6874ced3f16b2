// The discriminating arguments (data/discriminating.txt) and their
// negations in every rounding direction, through __cosdf, __cosdf_batch and
// every batch path this processor has, against the MPFR oracle.  Random and
// even exhaustive binary32 arguments can miss a fused or regrouped
// evaluation entirely; these arguments were searched so that each such
// evaluation gives another result on some of them.
#ifndef COSDF_REPORT_DISCRIMINATING_H
#define COSDF_REPORT_DISCRIMINATING_H

#include <string>
#include <vector>

#include "discriminating_data.h"
#include "sweep.h"

namespace cosdf::report {

struct EntryPointMismatches {
  std::string path; // "__cosdf", "__cosdf_batch" or a batch path's name
  ModeCounts mismatches{};
  ModeCounts compared{}; // results compared: none in a skipped direction
  // The wrong evaluations named in the data whose differences are exactly
  // these mismatches (empty when there are none, or none fits).
  std::vector<std::string> consistent_with;
};

struct DiscriminatingCheck {
  std::size_t arguments = 0; // both signs
  std::vector<EntryPointMismatches> entry_points;
  std::vector<Mismatch> examples; // the first few
};

// Round to nearest and the other directions marked in directions.
DiscriminatingCheck check_discriminating(const std::vector<test::DiscriminatingCase>& cases,
                                         const Directions& directions);

} // namespace cosdf::report

#endif
