// The kernel's domain |x| <= pi/4, with pi/4 rounded to binary64.
#ifndef COSDF_ORACLE_DOMAIN_H
#define COSDF_ORACLE_DOMAIN_H

namespace cosdf {

inline constexpr double quarter_pi = 0x1.921fb54442d18p-1;

} // namespace cosdf

#endif
