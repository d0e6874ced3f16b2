// The kernel's stated accuracy on its domain |x| <= pi/4, as the banner of
// math/__cosdf.cpp, its header and the README state it.  The proofs take
// their hypothesis from here, the report's "stated / measured / proved"
// tables check each figure here and its plot draws the stated bound; a
// change of what the kernel promises is made here and in those three texts.
// (The thresholds, claims of exact results, are in tools/proof/thresholds.cpp.)
#ifndef COSDF_TOOLS_STATED_ACCURACY_H
#define COSDF_TOOLS_STATED_ACCURACY_H

namespace cosdf::stated {

// max |cos x - P(x)|, P the polynomial evaluated exactly: the bound the
// proofs must establish.
inline constexpr double polynomial_error = 5.37e-11;
inline constexpr const char* polynomial_error_text = "<= 5.37e-11";

// |sum - P(x)| of the binary64 evaluation: in round to nearest, and in the
// directed modes, where each step may be a whole ulp off instead of half.
inline constexpr double sum_error_nearest = 2.3e-16;
inline constexpr const char* sum_error_nearest_text = "<= 2.3e-16";
inline constexpr double sum_error_directed = 5.6e-16;
inline constexpr const char* sum_error_directed_text = "<= 5.6e-16";

// |result - cos x| in round to nearest.
inline constexpr double result_error_ulp = 0.501;
inline constexpr const char* result_error_text = "<= 0.501 ulp";

// A result other than the correctly rounded one only where cos x lies this
// close to a binary32 midpoint.
inline constexpr double midpoint_distance_ulp = 0.001;
inline constexpr const char* midpoint_distance_text = "about 0.001 ulp or less";

// The fraction of uniformly spread arguments not correctly rounded.
inline constexpr double misrounded_fraction = 0.0006;
inline constexpr const char* misrounded_fraction_text = "about 0.06 %";

// The interior extrema of cos x - P(x), each a value and where it lies,
// to the digits stated.
struct Peak {
  const char* value;
  const char* where;
};
inline constexpr Peak peaks[] = {
    {"-5.366e-11", "0.2118"}, {"5.366e-11", "0.4504"}, {"-5.366e-11", "0.6311"}, {"5.366e-11", "0.7459"}};

// cos x - P(x) at pi/4, to four digits, and at three binary64 arguments
// beyond the domain (the nearest to each x), to two.
inline constexpr const char* polynomial_error_at_quarter_pi = "-5.365e-11";
struct ValueAt {
  double x;
  const char* value;
};
inline constexpr ValueAt polynomial_error_beyond[] = {
    {0.8, "-1.8e-10"}, {1.0, "-3.4e-08"}, {1.5, "-7.3e-06"}};

} // namespace cosdf::stated

#endif
