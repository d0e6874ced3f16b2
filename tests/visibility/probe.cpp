// A shared library that contains the kernel, as a consumer library would:
// it exports one function of its own and must not export __cosdf.
#include <bit>
#include <cstdint>

#include "math_internal.h"

// On PE the export is marked dllexport; ELF uses default visibility.
#if defined(_WIN32)
#define COSDF_PROBE_EXPORT __declspec(dllexport)
#else
#define COSDF_PROBE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" COSDF_PROBE_EXPORT std::uint32_t cosdf_probe_bits(double x) {
  return std::bit_cast<std::uint32_t>(__cosdf(x));
}
