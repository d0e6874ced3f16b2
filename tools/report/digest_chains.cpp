#include "digest_chains.h"

#include <bit>

#include "cosdf_digests.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cosdf::report {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t step(std::uint64_t h, const ResultPairs& p, std::size_t k) {
  return cosdf_digest_pair(h, bits(p.results[k]), bits(p.negated[k]));
}

#if defined(__x86_64__)
typedef std::uint32_t Words32 __attribute__((vector_size(32)));
typedef std::uint64_t Words __attribute__((vector_size(64)));

#define COSDF_DIGEST_AVX512 gnu::target("avx512f,avx512dq")
[[COSDF_DIGEST_AVX512, gnu::always_inline]] inline Words words(const float* p) {
  Words32 w;
  __builtin_memcpy(&w, p, sizeof w);
  return __builtin_convertvector(w, Words);
}
[[COSDF_DIGEST_AVX512, gnu::always_inline]] inline Words permute(Words a, __m512i index, Words b) {
  return reinterpret_cast<Words>(
      _mm512_permutex2var_epi64(reinterpret_cast<__m512i>(a), index, reinterpret_cast<__m512i>(b)));
}

// Lane c of the vector is chain c.  Eight arguments at a time: each chain's
// eight words (result at x in the high half, at -x in the low half, as
// cosdf_digest_pair forms them) fill a row, and an 8 x 8 transpose of the
// rows gives, per argument, the vector of the eight chains' words.  The
// loads, widenings and shuffles are independent of the chains and issue
// beside their exclusive-or and multiplication, which are all that the
// chains wait for.  The arithmetic is written with vector operators, the
// shuffles as two-source permutes: GCC 12's intrinsics for the rest pass an
// undefined vector that its own -Wmaybe-uninitialized reports.
[[COSDF_DIGEST_AVX512]] void digest_chains_avx512(DigestChains& h, const ChainInputs& in, std::size_t n) {
  // The transpose's three rounds, each combining two vectors: 2 x 2 blocks,
  // then 4 x 4, then the columns.
  const __m512i evens = _mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14);
  const __m512i odds = _mm512_setr_epi64(1, 9, 3, 11, 5, 13, 7, 15);
  const __m512i pairs_lo = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
  const __m512i pairs_hi = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  const __m512i halves_lo = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
  const __m512i halves_hi = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
  Words chains;
  __builtin_memcpy(&chains, h.data(), sizeof chains);
  std::size_t k = 0;
  // Every loop inside is unrolled, so that the rows and the transpose stay
  // in registers.
  for (; k + 8 <= n; k += 8) {
    Words row[8], s[8], q[8], column[8];
#pragma GCC unroll 8
    for (std::size_t c = 0; c < 8; ++c) row[c] = words(in[c].results + k) << 32 | words(in[c].negated + k);
#pragma GCC unroll 4
    for (std::size_t i = 0; i < 4; ++i) {
      s[2 * i] = permute(row[2 * i], evens, row[2 * i + 1]);    // columns 0, 2, 4, 6
      s[2 * i + 1] = permute(row[2 * i], odds, row[2 * i + 1]); // columns 1, 3, 5, 7
    }
#pragma GCC unroll 2
    for (std::size_t i = 0; i < 2; ++i)
#pragma GCC unroll 2
      for (std::size_t odd = 0; odd < 2; ++odd) {
        const Words a = s[4 * i + odd], b = s[4 * i + 2 + odd];
        q[4 * i + odd] = permute(a, pairs_lo, b);     // columns odd and 4 + odd
        q[4 * i + 2 + odd] = permute(a, pairs_hi, b); // columns 2 + odd and 6 + odd
      }
#pragma GCC unroll 4
    for (std::size_t j = 0; j < 4; ++j) {
      column[j] = permute(q[j], halves_lo, q[4 + j]);
      column[4 + j] = permute(q[j], halves_hi, q[4 + j]);
    }
#pragma GCC unroll 8
    for (const Words& w : column) chains = (chains ^ w) * 0x100000001b3ull;
  }
  __builtin_memcpy(h.data(), &chains, sizeof chains);
  for (; k < n; ++k)
    for (std::size_t c = 0; c < 8; ++c) h[c] = step(h[c], in[c], k);
}
#undef COSDF_DIGEST_AVX512
#endif

} // namespace

// Each chain its own scalar variable, so that the eight run side by side.
void digest_chains_scalar(DigestChains& h, const ChainInputs& in, std::size_t n) {
  auto [h0, h1, h2, h3, h4, h5, h6, h7] = h;
  for (std::size_t k = 0; k < n; ++k) {
    h0 = step(h0, in[0], k);
    h1 = step(h1, in[1], k);
    h2 = step(h2, in[2], k);
    h3 = step(h3, in[3], k);
    h4 = step(h4, in[4], k);
    h5 = step(h5, in[5], k);
    h6 = step(h6, in[6], k);
    h7 = step(h7, in[7], k);
  }
  h = {h0, h1, h2, h3, h4, h5, h6, h7};
}

void digest_chains(DigestChains& h, const ChainInputs& in, std::size_t n) {
#if defined(__x86_64__)
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  if (avx512) return digest_chains_avx512(h, in, n);
#endif
  digest_chains_scalar(h, in, n);
}

} // namespace cosdf::report
