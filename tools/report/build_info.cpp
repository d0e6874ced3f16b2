// Compiled into each report executable with the definitions of the kernel it
// links (see tools/CMakeLists.txt), so that it names that kernel's build.
#include "build_info.h"

#include <ctime>

#include "cosdf_fp_environment.h"
#include "paths.h"
#include "processor.h"
#include "report_build.h"
#include "report_commit.h"
#include "rounding.h"

namespace cosdf::report {

Build this_build() {
  return {COSDF_BUILD_COMPILER, COSDF_BUILD_KERNEL_FLAGS, COSDF_BUILD_TYPE,
          COSDF_BUILD_VERSION,  COSDF_BUILD_COMMIT,       COSDF_BUILD_KERNEL_SOURCE};
}

Machine this_machine() {
  Machine m;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  m.date = date;
  const tools::Processor p = tools::this_processor();
  m.cpu_model = p.model;
  m.vector_features = p.vector_units.empty() ? "none known to the batch" : p.vector_units;
  m.batch_path = dispatched_path().name;
  const int modes = cosdf_subnormal_modes();
  m.flush_to_zero = (modes & COSDF_FLUSHES_SUBNORMAL_RESULTS) != 0;
  m.denormals_are_zero = (modes & COSDF_ZEROES_SUBNORMAL_OPERANDS) != 0;
  m.subnormals = cosdf_subnormal_modes_text(modes);
  m.directions = honoured_directions(cosdf_rounds_as);
  return m;
}

} // namespace cosdf::report
