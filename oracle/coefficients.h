// The polynomial's coefficients, transcribed for the reference side from
// their binary64 bit patterns, independently of the kernel's hexadecimal
// literals: a typo in either transcription shows up as a mismatch.
#ifndef COSDF_ORACLE_COEFFICIENTS_H
#define COSDF_ORACLE_COEFFICIENTS_H

#include <bit>
#include <cstdint>

namespace cosdf::oracle {

inline constexpr double K2 = std::bit_cast<double>(std::uint64_t{0xBFDFFFFFFD0C5E81});
inline constexpr double K4 = std::bit_cast<double>(std::uint64_t{0x3FA55553E1053A42});
inline constexpr double K6 = std::bit_cast<double>(std::uint64_t{0xBF56C087E80F1E27});
inline constexpr double K8 = std::bit_cast<double>(std::uint64_t{0x3EF99342E0EE5069});

} // namespace cosdf::oracle

#endif
