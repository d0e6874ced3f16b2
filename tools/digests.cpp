// cosdf-digests: prints the published exhaustive digests
// (data/digests.txt, defined in conformance/cosdf_digests.h),
// computed from the emulated oracle and never from a kernel: the fixed
// evaluation's result for every binary32 argument in [-pi/4, pi/4], x and
// then -x, in each rounding direction.  Chunks are shared out over threads
// and their digests kept per chunk, so the output does not depend on
// --threads.
//
//   cosdf-digests [--threads N] > data/digests.txt
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cosdf_digests.h"
#include "emulation.h"
#include "parallel_for.h"
#include "rounding.h"
#include "tool_main.h"

namespace {

using cosdf::oracle::all_modes;
using cosdf::oracle::Mode;

constexpr std::size_t block = 4096;

// The oracle's digest of chunk c in direction m.
std::uint64_t chunk_digest(std::uint32_t c, Mode m) {
  double xs[2 * block];
  float want[2 * block];
  std::uint64_t h = COSDF_FNV1A64_BASIS;
  const std::uint32_t last = cosdf_digest_chunk_last(c);
  for (std::uint64_t first = cosdf_digest_chunk_first(c); first <= last; first += block) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, last - first + 1));
    for (std::size_t k = 0; k < n; ++k) {
      const double x = std::bit_cast<float>(static_cast<std::uint32_t>(first + k));
      xs[2 * k] = x;
      xs[2 * k + 1] = -x;
    }
    cosdf::report::emulate_block(m, xs, want, 2 * n);
    for (std::size_t k = 0; k < n; ++k)
      h = cosdf_digest_pair(h, std::bit_cast<std::uint32_t>(want[2 * k]),
                            std::bit_cast<std::uint32_t>(want[2 * k + 1]));
  }
  return h;
}

int cosdf_digests(int argc, char** argv) {
  CLI::App app{
      "Prints the exhaustive digests of the fixed evaluation, from the emulated oracle, in the format "
      "of data/digests.txt.",
      "cosdf-digests"};
  unsigned threads = cosdf::tools::available_cores();
  app.add_option("--threads", threads, "worker threads")->capture_default_str()->check(CLI::PositiveNumber);
  cosdf::tools::add_version(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;

  std::vector<cosdf::oracle::PerMode<std::uint64_t>> chunks(COSDF_DIGEST_CHUNKS);
  cosdf::tools::parallel_for(chunks.size() * all_modes.size(), threads, [&](std::uint64_t task, unsigned) {
    const auto c = static_cast<std::uint32_t>(task / all_modes.size());
    const Mode m = all_modes[task % all_modes.size()];
    chunks[c][m] = chunk_digest(c, m);
  });

  std::string lines;
  std::uint64_t hash = COSDF_FNV1A64_BASIS;
  for (const Mode m : all_modes) {
    std::uint64_t digest = COSDF_FNV1A64_BASIS;
    for (const auto& chunk : chunks) digest = cosdf_digest_chunk(digest, chunk[m]);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s 0x%016" PRIX64, std::string(name(m)).c_str(), digest);
    hash = cosdf_data_line_hash(hash, line, static_cast<std::size_t>(n));
    lines += std::string(line) + "\n";
  }
  char integrity[128];
  cosdf_integrity_line(integrity, sizeof integrity, static_cast<unsigned long>(all_modes.size()), hash);
  std::printf("# The exhaustive digests of __cosdf and __cosdf_batch, one a rounding direction: every\n"
              "# binary32 argument in [-pi/4, pi/4], x and then -x, as defined in\n"
              "# conformance/cosdf_digests.h.  Computed from the emulated oracle, never from a kernel,\n"
              "# by build/release/tools/cosdf-digests > data/digests.txt; a build compares its own\n"
              "# with cosdf-conformance DISCRIMINATING EDGE_CASES --exhaustive digests.txt.\n"
              "%s\n%s",
              integrity, lines.c_str());
  return 0;
}

} // namespace

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-digests", cosdf_digests, argc, argv); }
