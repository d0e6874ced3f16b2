/* The wrong evaluations that discriminating.txt names (its header defines
 * them; tools/find_discriminating.cpp writes them), in words a build's owner
 * reads: "fma:3a" is "fuses 1 + K2*x2".  Compiles as C and as C++; the
 * conformance checker says with these what a failing build does, and a unit
 * test holds every name in the data to having one. */
#ifndef COSDF_EVALUATIONS_H
#define COSDF_EVALUATIONS_H

#include <stddef.h>
#include <stdio.h>

/* name[0, n) equals the string s. */
static inline int cosdf_name_is(const char* name, size_t n, const char* s) {
  size_t i = 0;
  for (; i < n && s[i] != '\0'; ++i)
    if (name[i] != s[i]) return 0;
  return i == n && s[i] == '\0';
}

/* What the evaluation name[0, n) does, after "your build ", in out[0, size);
 * returns 0 for a name it does not know. */
static inline int cosdf_evaluation_phrase(const char* name, size_t n, char* out, size_t size) {
  /* fma:S fuses the multiply-adds at the sites S, joined by '+'. */
  static const char* const sites[][2] = {
      {"3a", "1 + K2*x2"}, {"3b", "(1 + K2*x2) + K4*x4"}, {"4", "K6 + K8*x2"}, {"7", "low + x6*tail"}};
  static const char* const orders[][2] = {
      {"horner", "evaluates by Horner's rule, 1 + x2*(K2 + x2*(K4 + x2*(K6 + x2*K8)))"},
      {"horner-fma", "evaluates by Horner's rule with a fused multiply-add at each step"},
      {"powers", "adds the terms in turn, (((1 + K2*x2) + K4*x4) + K6*x6) + K8*x8"},
      {"low-inner", "regroups the low part as 1 + (K2*x2 + K4*x4)"},
      {"small-first", "adds the small terms first, 1 + (K2*x2 + (K4*x4 + high))"},
      {"tail-expanded", "expands the high part as K6*x6 + K8*(x6*x2)"},
      {"estrin", "evaluates by Estrin's scheme, ((1 + K2*x2) + x4*(K4 + K6*x2)) + K8*x8"},
      {"long-double", "keeps every step in x87 extended precision (long double), rounding once to binary32"}};
  for (size_t i = 0; i < sizeof orders / sizeof orders[0]; ++i)
    if (cosdf_name_is(name, n, orders[i][0])) return snprintf(out, size, "%s", orders[i][1]) >= 0;
  if (n <= 4 || !cosdf_name_is(name, 4, "fma:") || name[n - 1] == '+') return 0;
  const char* fused[sizeof sites / sizeof sites[0]];
  size_t count = 0;
  for (size_t start = 4, end = 4; start < n; start = ++end) {
    while (end < n && name[end] != '+') ++end;
    size_t s = 0;
    while (s < sizeof sites / sizeof sites[0] && !cosdf_name_is(name + start, end - start, sites[s][0])) ++s;
    if (s == sizeof sites / sizeof sites[0] || count == sizeof fused / sizeof fused[0]) return 0;
    fused[count++] = sites[s][1];
  }
  size_t length = (size_t)snprintf(out, size, "fuses");
  for (size_t i = 0; i < count && length < size; ++i)
    length += (size_t)snprintf(out + length, size - length, "%s%s",
                               i == 0          ? " "
                               : i + 1 < count ? ", "
                                               : " and ",
                               fused[i]);
  return 1;
}

#endif
