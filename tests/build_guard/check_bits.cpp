// Stand-alone checker linked against a kernel object built with arbitrary
// flags: runs every discriminating argument (and its negation) in every
// rounding direction and compares with the expected bits of the data file.
// Exit status: 0 all match, 1 some differ, 2 the file or a direction failed.
#include <cmath>
#include <cstdio>
#include <exception>

#include "bits.h"
#include "discriminating_data.h"
#include "math_internal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FILE\n", argv[0]);
    return 2;
  }
  using namespace cosdf::test;
  try {
    const auto cases = load_discriminating(argv[1]);
    long mismatches = 0, checked = 0;
    for (const auto& c : cases)
      for (const auto mode : cosdf::oracle::all_modes) {
        cosdf::oracle::ScopedRounding rounding(mode);
        if (!rounding.ok()) {
          std::fprintf(stderr, "fesetround refused %s\n", std::string(name(mode)).c_str());
          return 2;
        }
        const float want = as_float(c.want(mode));
        for (double x : {as_double(c.x_bits), -as_double(c.x_bits)}) {
          const float got = __cosdf(x);
          ++checked;
          if (same_result(got, want)) continue;
          if (++mismatches <= 5)
            std::printf("x = %s mode %s: got %s want %s\n", hex_bits(x).c_str(), std::string(name(mode)).c_str(),
                        hex_bits(got).c_str(), hex_bits(want).c_str());
        }
      }
    std::printf("%ld of %ld discriminating arguments differ\n", mismatches, checked);
    return mismatches == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
