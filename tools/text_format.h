// How the tools spell numbers in their output: bit patterns as fixed-width
// upper-case hex (0x3F800000, 0x3FE921FB54442D18), and a figure through one
// printf conversion.
#ifndef COSDF_TOOLS_TEXT_FORMAT_H
#define COSDF_TOOLS_TEXT_FORMAT_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace cosdf::tools {

inline std::string hex_bits(std::uint64_t b, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(b));
  return buf;
}

inline std::string hex32(std::uint64_t b) { return hex_bits(b, 8); }
inline std::string hex64(std::uint64_t b) { return hex_bits(b, 16); }

// fmt holds one conversion of a double, such as "%.4e".
inline std::string format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

} // namespace cosdf::tools

#endif
