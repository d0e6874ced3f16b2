/*
 * Turns the kernel's C list of batch paths into BatchPath values, and wraps the one-argument
 * __cosdf in a loop with the same signature, so that callers can run either alike.
 */
#include "paths.h"

#include "cosdf_batch_shapes.h"
#include "math_internal.h"

namespace cosdf::report {

void each_cosdf(const double* x, float* y, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) y[i] = __cosdf(x[i]);
}

std::vector<BatchPath> batch_paths() {
  __cosdf_batch_path listed[COSDF_MAX_BATCH_PATHS];
  const std::size_t count = __cosdf_batch_paths(listed);
  std::vector<BatchPath> paths;
  // Unavailable paths are listed too; callers must test the flag before calling run.
  for (std::size_t i = 0; i < count; ++i)
    paths.push_back({listed[i].name, listed[i].run, listed[i].available != 0});
  return paths;
}

// The checks' list ends with the path the dispatcher runs.
BatchPath dispatched_path() {
  __cosdf_batch_path checked[1 + COSDF_MAX_BATCH_PATHS];
  // The call fills the array before the index is applied, and must return at least 1.
  const __cosdf_batch_path& widest = checked[cosdf_checked_paths(checked) - 1];
  return {widest.name, widest.run, widest.available != 0};
}

} // namespace cosdf::report
