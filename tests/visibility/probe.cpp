// A shared library that contains the kernel, as a consumer library would:
// it exports one function of its own and must not export __cosdf.
#include <bit>
#include <cstdint>

#include "math_internal.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t cosdf_probe_bits(double x) {
  return std::bit_cast<std::uint32_t>(__cosdf(x));
}
