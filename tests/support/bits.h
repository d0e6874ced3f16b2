// Encodings of results and arguments, and the comparison the contract uses
// (cosdf_same_result: bit for bit, except that any NaN matches any NaN).
#ifndef COSDF_TESTS_BITS_H
#define COSDF_TESTS_BITS_H

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cosdf_data_file.h"

namespace cosdf::test {

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }
inline float as_float(std::uint32_t b) { return std::bit_cast<float>(b); }
inline double as_double(std::uint64_t b) { return std::bit_cast<double>(b); }

inline bool same_result(float got, float want) { return cosdf_same_result(bits(got), bits(want)) != 0; }

inline std::string hex_bits(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%016llX (%a)", static_cast<unsigned long long>(bits(x)), x);
  return buf;
}

inline std::string hex_bits(float f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%08X (%a)", static_cast<unsigned>(bits(f)), static_cast<double>(f));
  return buf;
}

} // namespace cosdf::test

#endif
