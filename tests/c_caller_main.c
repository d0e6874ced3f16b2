/* A C program using a C library that holds the kernel (tests/c_caller.c),
 * statically or as a shared object: the stated results in round to nearest,
 * one at a time and through the batch.  Exit status 0 when all match. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

float cosdf_from_c(double x);
void cosdf_batch_from_c(const double* x, float* y, size_t n);

static uint32_t bits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

int main(void) {
  /* 0.1, 0.5, pi/4, 1 and 10, five times, so that every batch path runs
   * whole vectors and a remainder. */
  static const double args[5] = {0x1.999999999999ap-4, 0.5, 0x1.921fb54442d18p-1, 1.0, 10.0};
  static const uint32_t want[5] = {0x3F7EB898, 0x3F60A940, 0x3F3504F3, 0x3F0A5141, 0x44B1411D};
  enum { n = 25 };
  double x[n];
  float y[n];
  for (int i = 0; i < n; ++i) x[i] = args[i % 5];
  cosdf_batch_from_c(x, y, n);
  int failures = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t scalar = bits(cosdf_from_c(x[i])), batch = bits(y[i]);
    if (scalar != want[i % 5] || batch != want[i % 5]) {
      printf("x = %a: got 0x%08X (scalar), 0x%08X (batch), want 0x%08X\n", x[i], (unsigned)scalar,
             (unsigned)batch, (unsigned)want[i % 5]);
      ++failures;
    }
  }
  printf("%s: %d of %d results differ\n", failures ? "FAIL" : "PASS", failures, 2 * n);
  return failures != 0;
}
