// The kernel's domain |x| <= pi/4, with pi/4 rounded to binary64, and the
// binary32 arguments in it.
#ifndef COSDF_ORACLE_DOMAIN_H
#define COSDF_ORACLE_DOMAIN_H

#include <cstdint>

namespace cosdf {

inline constexpr double quarter_pi = 0x1.921fb54442d18p-1;

// The bits of the largest binary32 value below pi/4 (pi/4 rounded to
// binary64 lies above it, so every binary32 argument up to it is in the
// domain).  The C conformance checker spells it out for itself.
inline constexpr std::uint32_t last_binary32 = 0x3F490FDA;

} // namespace cosdf

#endif
