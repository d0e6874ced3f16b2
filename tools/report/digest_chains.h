// The exhaustive digests' inner loop: eight FNV-1a chains over result
// pairs (cosdf_digests.h), one each for __cosdf and the batch in every
// direction, extended side by side.  Each step of a chain depends on the
// one before, so the chains' cost is the multiplier's: eight 64-bit
// multiplications an argument on the one scalar multiplier, or one vector
// multiplication's latency an argument where AVX-512DQ holds all eight
// chains in one register.
#ifndef COSDF_REPORT_DIGEST_CHAINS_H
#define COSDF_REPORT_DIGEST_CHAINS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace cosdf::report {

inline constexpr std::size_t digest_chain_count = 8;

// One chain's input: the results at x and at -x, n of each.
struct ResultPairs {
  const float* results;
  const float* negated;
};
using DigestChains = std::array<std::uint64_t, digest_chain_count>;
using ChainInputs = std::array<ResultPairs, digest_chain_count>;

// h[c] = cosdf_digest_pair(h[c], results[k], negated[k]) of chain c's input
// for k = 0 to n - 1 in order, for every chain: on 512-bit vectors where
// the processor has AVX-512DQ, otherwise scalar.
void digest_chains(DigestChains& h, const ChainInputs& in, std::size_t n);
// The scalar loop alone, which the tests compare too.
void digest_chains_scalar(DigestChains& h, const ChainInputs& in, std::size_t n);

} // namespace cosdf::report

#endif
