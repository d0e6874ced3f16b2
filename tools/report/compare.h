// cosdf-report --compare A.json B.json: whether two runs, on two builds or
// two machines, gave the same results.  The results are the exhaustive
// digests in every direction and every count and figure the sweeps
// measured; the builds themselves (compiler, flags, processor) are named,
// not compared.
#ifndef COSDF_REPORT_COMPARE_H
#define COSDF_REPORT_COMPARE_H

#include <string>

namespace cosdf::report {

// The summary.json schema this build writes and reads.  A change of a
// field's meaning or place gets a new version.
inline constexpr int summary_schema_version = 2;

// Prints the comparison; returns 0 when the results are identical, 1 when
// they differ, 2 when a file cannot be read or is of another schema.
int compare_summaries(const std::string& a, const std::string& b);

} // namespace cosdf::report

#endif
