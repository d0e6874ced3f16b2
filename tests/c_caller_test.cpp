/*
 * Compares two round-to-nearest cosines, bit for bit, through a wrapper with C linkage.
 */
#include <gtest/gtest.h>

#include "bits.h"

extern "C" float cosdf_from_c(double x);

TEST(CCaller, CallsTheKernelThroughTheHeader) {
  EXPECT_EQ(cosdf::test::bits(cosdf_from_c(0.5)), 0x3F60A940u);
  EXPECT_EQ(cosdf::test::bits(cosdf_from_c(0.1)), 0x3F7EB898u);
}
