// Stand-alone checker linked against a kernel object built with arbitrary
// flags, possibly for another architecture (it needs neither MPFR nor a test
// framework):
//   check DATA_FILE [STRIDE]
// runs every discriminating argument of the data file, and its negation, in
// every rounding direction against the file's expected bits, through the
// scalar routine and through every batch path the processor has; with STRIDE
// it also prints a digest of the round-to-nearest results for every
// STRIDE-th binary32 argument in [0, pi/4], to compare with the native
// build's, and checks that the batch gives the same digest.
// Exit status: 0 all match, 1 some differ, 2 the file, the arguments or a
// direction failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bits.h"
#include "discriminating_data.h"
#include "math_internal.h"

namespace {

using namespace cosdf::test;

// The dispatcher and every path this processor runs.
std::vector<__cosdf_batch_path> batch_paths() {
  std::vector<__cosdf_batch_path> all(COSDF_MAX_BATCH_PATHS), paths{{"dispatch", __cosdf_batch, 1}};
  all.resize(__cosdf_batch_paths(all.data()));
  for (const auto& p : all)
    if (p.available) paths.push_back(p);
  return paths;
}

long report(long mismatches, double x, const std::string& how, float got, float want) {
  if (mismatches < 5)
    std::printf("x = %s %s: got %s want %s\n", hex_bits(x).c_str(), how.c_str(), hex_bits(got).c_str(),
                hex_bits(want).c_str());
  return mismatches + 1;
}

long check_discriminating(const std::vector<DiscriminatingCase>& cases, long& checked) {
  long mismatches = 0;
  std::vector<double> xs;
  for (const auto& c : cases) {
    xs.push_back(as_double(c.x_bits));
    xs.push_back(-as_double(c.x_bits));
  }
  std::vector<float> ys(xs.size() + 1);
  for (const auto mode : cosdf::oracle::all_modes) {
    cosdf::oracle::ScopedRounding rounding(mode);
    if (!rounding.ok()) throw std::runtime_error("fesetround refused " + std::string(name(mode)));
    const std::string direction(name(mode));
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const float got = __cosdf(xs[i]), want = as_float(cases[i / 2].want(mode));
      ++checked;
      if (!same_result(got, want)) mismatches = report(mismatches, xs[i], direction, got, want);
    }
    // Every path, with the output both aligned and not.
    for (const auto& path : batch_paths())
      for (std::size_t offset : {0, 1}) {
        path.run(xs.data(), ys.data() + offset, xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
          const float want = as_float(cases[i / 2].want(mode));
          ++checked;
          if (!same_result(ys[i + offset], want))
            mismatches = report(mismatches, xs[i], direction + " batch " + path.name, ys[i + offset], want);
        }
      }
  }
  return mismatches;
}

// FNV-1a over the result bits, byte by byte from the low end, so that every
// architecture hashes the same sequence.
class Digest {
public:
  void add(float f) {
    const std::uint32_t r = bits(f);
    for (int shift = 0; shift < 32; shift += 8) hash_ = (hash_ ^ ((r >> shift) & 0xFF)) * 0x100000001b3ull;
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Prints the scalar digest; returns whether the batch gave the same one.
bool print_digest(std::uint32_t stride) {
  constexpr std::uint32_t last = 0x3F490FDA; // the largest binary32 value below pi/4
  constexpr std::size_t block = 1 << 16;
  Digest scalar, batch;
  std::uint64_t count = 0;
  std::vector<double> xs;
  std::vector<float> ys(block);
  for (std::uint64_t b = 0; b <= last; b += stride, ++count) {
    const double x = static_cast<double>(as_float(static_cast<std::uint32_t>(b)));
    scalar.add(__cosdf(x));
    xs.push_back(x);
    if (xs.size() == block || b + stride > last) {
      __cosdf_batch(xs.data(), ys.data(), xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) batch.add(ys[i]);
      xs.clear();
    }
  }
  std::printf("digest stride %u: %llu arguments, %016llx\n", stride, static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(scalar.value()));
  if (batch.value() != scalar.value())
    std::printf("the batch's digest differs: %016llx\n", static_cast<unsigned long long>(batch.value()));
  return batch.value() == scalar.value();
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
    std::printf("%ld of %ld discriminating evaluations (scalar and batch) differ\n", mismatches, checked);
    if (argc == 3) {
      const long stride = std::strtol(argv[2], nullptr, 10);
      if (stride < 1) throw std::runtime_error("the stride must be a positive number");
      if (!print_digest(static_cast<std::uint32_t>(stride))) return 1;
    }
    return mismatches == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
