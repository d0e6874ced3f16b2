// Which build the report verified and where it ran: what the build fixed
// (compiler, the kernel's flags, build type, version, commit) and what this
// run found (date, processor, vector features, the dispatched batch path,
// the floating-point environment's flush-to-zero modes).
#ifndef COSDF_REPORT_BUILD_INFO_H
#define COSDF_REPORT_BUILD_INFO_H

#include <string>

#include "sweep.h" // Directions

namespace cosdf::report {

struct Build {
  std::string compiler;     // identification, version and path
  std::string kernel_flags; // the kernel source's compile command's options
  std::string build_type;
  std::string version;
  std::string commit;        // of the source tree when built, "unknown" outside git
  std::string kernel_source; // the file that defines the kernel's coefficients
};

// From the definitions the build gives this executable's build_info.cpp.
Build this_build();

struct Machine {
  std::string date; // of the run, UTC, ISO 8601
  std::string cpu_model;
  std::string vector_features;     // space-separated, those the batch paths use
  std::string batch_path;          // the one __cosdf_batch runs
  bool flush_to_zero = false;      // subnormal results become zero
  bool denormals_are_zero = false; // subnormal operands read as zero
  std::string subnormals;          // the two in words
  Directions directions{};         // those the arithmetic honours
};

Machine this_machine();

} // namespace cosdf::report

#endif
