// Stand-alone checker linked against a kernel object built with arbitrary
// flags, possibly for another architecture (it needs neither MPFR nor a test
// framework):
//   check DATA_FILE [STRIDE]
// runs every discriminating argument of the data file, and its negation, in
// every rounding direction against the file's expected bits; with STRIDE it
// also prints a digest of the round-to-nearest results for every STRIDE-th
// binary32 argument in [0, pi/4], to compare with the native build's.
// Exit status: 0 all match, 1 some differ, 2 the file, the arguments or a
// direction failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bits.h"
#include "discriminating_data.h"
#include "math_internal.h"

namespace {

using namespace cosdf::test;

long check_discriminating(const std::vector<DiscriminatingCase>& cases, long& checked) {
  long mismatches = 0;
  for (const auto& c : cases)
    for (const auto mode : cosdf::oracle::all_modes) {
      cosdf::oracle::ScopedRounding rounding(mode);
      if (!rounding.ok()) throw std::runtime_error("fesetround refused " + std::string(name(mode)));
      const float want = as_float(c.want(mode));
      for (double x : {as_double(c.x_bits), -as_double(c.x_bits)}) {
        const float got = __cosdf(x);
        ++checked;
        if (same_result(got, want)) continue;
        if (++mismatches <= 5)
          std::printf("x = %s mode %s: got %s want %s\n", hex_bits(x).c_str(),
                      std::string(name(mode)).c_str(), hex_bits(got).c_str(), hex_bits(want).c_str());
      }
    }
  return mismatches;
}

// FNV-1a over the result bits, byte by byte from the low end, so that every
// architecture hashes the same sequence.
void print_digest(std::uint32_t stride) {
  constexpr std::uint32_t last = 0x3F490FDA; // the largest binary32 value below pi/4
  std::uint64_t hash = 0xcbf29ce484222325ull, count = 0;
  for (std::uint64_t b = 0; b <= last; b += stride, ++count) {
    const std::uint32_t r = bits(__cosdf(static_cast<double>(as_float(static_cast<std::uint32_t>(b)))));
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((r >> shift) & 0xFF)) * 0x100000001b3ull;
  }
  std::printf("digest stride %u: %llu arguments, %016llx\n", stride, static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(hash));
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s DATA_FILE [STRIDE]\n", argv[0]);
    return 2;
  }
  try {
    long checked = 0;
    const long mismatches = check_discriminating(load_discriminating(argv[1]), checked);
    std::printf("%ld of %ld discriminating evaluations differ\n", mismatches, checked);
    if (argc == 3) {
      const long stride = std::strtol(argv[2], nullptr, 10);
      if (stride < 1) throw std::runtime_error("the stride must be a positive number");
      print_digest(static_cast<std::uint32_t>(stride));
    }
    return mismatches == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
