// The batch paths the report checks, from the kernel's own list
// (__cosdf_batch_paths), which its dispatcher uses too.
#ifndef COSDF_REPORT_PATHS_H
#define COSDF_REPORT_PATHS_H

#include <cstddef>
#include <string>
#include <vector>

namespace cosdf::report {

using BatchFunction = void (*)(const double*, float*, std::size_t) noexcept;

// __cosdf on each element, called as the batch paths are: the report's own
// loop, not the kernel's scalar path.
void each_cosdf(const double* x, float* y, std::size_t n) noexcept;

struct BatchPath {
  std::string name; // "scalar", "sse2", "avx2", "avx512", "neon", "simd128", "vsx", "vx"
  BatchFunction run;
  bool available;
};

// Every batch path of this build, the scalar loop first, then narrowest to
// widest, with whether this processor can run it.
std::vector<BatchPath> batch_paths();

// The path __cosdf_batch runs on this processor: by the kernel's rule, the
// last available one of the list.
BatchPath dispatched_path();

} // namespace cosdf::report

#endif
