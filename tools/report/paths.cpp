#include "paths.h"

#include "math_internal.h"

namespace cosdf::report {

std::vector<BatchPath> batch_paths() {
  __cosdf_batch_path listed[COSDF_MAX_BATCH_PATHS];
  const std::size_t count = __cosdf_batch_paths(listed);
  std::vector<BatchPath> paths;
  for (std::size_t i = 0; i < count; ++i)
    paths.push_back({listed[i].name, listed[i].run, listed[i].available != 0});
  return paths;
}

BatchPath dispatched_path() {
  BatchPath widest = batch_paths().front();
  for (const auto& p : batch_paths())
    if (p.available) widest = p;
  return widest;
}

} // namespace cosdf::report
