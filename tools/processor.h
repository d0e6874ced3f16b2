// The processor this runs on, as the report and the benchmarks name it:
// /proc/cpuinfo's first processor (its model name, or on Arm its Model
// line; family and model number where it states them) and the vector units
// that the batch paths or the benchmarks' peers use.
#ifndef COSDF_TOOLS_PROCESSOR_H
#define COSDF_TOOLS_PROCESSOR_H

#include <fstream>
#include <string>

namespace cosdf::tools {

struct Processor {
  std::string model = "unknown";
  std::string family, number; // empty where /proc/cpuinfo has none
  std::string vector_units;   // space-separated
};

inline Processor this_processor() {
  Processor p;
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  const auto value = [&line] {
    const auto colon = line.find(':');
    return colon == std::string::npos || colon + 2 > line.size() ? std::string() : line.substr(colon + 2);
  };
  while (std::getline(cpuinfo, line) && !line.empty()) {
    if (line.rfind("model name", 0) == 0 || line.rfind("Model", 0) == 0) p.model = value();
    if (line.rfind("cpu family", 0) == 0) p.family = value();
    if (line.rfind("model\t", 0) == 0) p.number = value();
  }
#if defined(__x86_64__)
  __builtin_cpu_init();
  const struct {
    const char* name;
    bool present;
  } units[] = {{"sse2", __builtin_cpu_supports("sse2") != 0},
               {"avx", __builtin_cpu_supports("avx") != 0},
               {"avx2", __builtin_cpu_supports("avx2") != 0},
               {"fma", __builtin_cpu_supports("fma") != 0},
               {"avx512f", __builtin_cpu_supports("avx512f") != 0},
               {"avx512dq", __builtin_cpu_supports("avx512dq") != 0},
               {"avx512vl", __builtin_cpu_supports("avx512vl") != 0},
               {"avx512bw", __builtin_cpu_supports("avx512bw") != 0}};
  for (const auto& u : units)
    if (u.present) p.vector_units += (p.vector_units.empty() ? "" : " ") + std::string(u.name);
#elif defined(__aarch64__)
  p.vector_units = "asimd"; // Advanced SIMD is part of every AArch64 processor
#endif
  return p;
}

} // namespace cosdf::tools

#endif
