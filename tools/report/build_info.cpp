// Compiled into each report executable with the definitions of the kernel it
// links (see tools/CMakeLists.txt), so that it names that kernel's build.
#include "build_info.h"

#include <ctime>
#include <fstream>

#include "cosdf_fp_environment.h"
#include "paths.h"
#include "report_build.h"
#include "report_commit.h"
#include "rounding.h"

namespace cosdf::report {

Build this_build() {
  return {COSDF_BUILD_COMPILER, COSDF_BUILD_KERNEL_FLAGS, COSDF_BUILD_TYPE,
          COSDF_BUILD_VERSION,  COSDF_BUILD_COMMIT,       COSDF_BUILD_KERNEL_SOURCE};
}

namespace {

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("model name", 0) == 0 || line.rfind("Model", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos && colon + 2 <= line.size()) return line.substr(colon + 2);
    }
  return "unknown";
}

std::string vector_features() {
  std::string s;
#if defined(__x86_64__)
  __builtin_cpu_init();
  const struct {
    const char* name;
    bool has;
  } features[] = {{"sse2", __builtin_cpu_supports("sse2") != 0},
                  {"avx", __builtin_cpu_supports("avx") != 0},
                  {"avx2", __builtin_cpu_supports("avx2") != 0},
                  {"fma", __builtin_cpu_supports("fma") != 0},
                  {"avx512f", __builtin_cpu_supports("avx512f") != 0}};
  for (const auto& f : features)
    if (f.has) s += (s.empty() ? "" : " ") + std::string(f.name);
#elif defined(__aarch64__)
  s = "asimd"; // Advanced SIMD is part of every AArch64 processor
#endif
  return s.empty() ? "none known to the batch" : s;
}

} // namespace

Machine this_machine() {
  Machine m;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  m.date = date;
  m.cpu_model = cpu_model();
  m.vector_features = vector_features();
  m.batch_path = dispatched_path().name;
  const int modes = cosdf_subnormal_modes();
  m.flush_to_zero = (modes & COSDF_FLUSHES_SUBNORMAL_RESULTS) != 0;
  m.denormals_are_zero = (modes & COSDF_ZEROES_SUBNORMAL_OPERANDS) != 0;
  m.subnormals = cosdf_subnormal_modes_text(modes);
  m.directions = honoured_directions(cosdf_rounds_as);
  return m;
}

} // namespace cosdf::report
