/* The exhaustive digests: one 64-bit value per rounding direction that
 * stands for the results of every binary32 argument in [-pi/4, pi/4], so
 * that a build, or a program on every platform it ships to, can show in a
 * couple of minutes that it gives the published bits everywhere in the
 * domain where binary32 callers use the kernel.  Compiles as C and as C++;
 * shared by the conformance checker, the report and the tool that computes
 * the published values from the oracle (data/digests.txt).
 *
 * The arguments are the binary32 encodings 0 to COSDF_LAST_BINARY32 (+0 to
 * the largest binary32 below pi/4) in order, each as x and then -x, widened
 * to binary64.  They fall in chunks of COSDF_DIGEST_CHUNK encodings (the
 * last one shorter), so that the work can be shared out: a chunk's digest is
 * FNV-1a 64 over one 64-bit word an argument, the bits of its two results
 * (cosdf_digest_pair), and the digest is FNV-1a 64 over the chunks'
 * digests, each from the FNV offset basis.  __cosdf and __cosdf_batch must both give the published
 * value.
 *
 * The file: '#' comment lines, an integrity line as in cosdf_data_file.h,
 * and one data line per direction, in the order nearest, upward, downward,
 * towardzero:
 *   nearest 0x<16 hexadecimal digits> */
#ifndef COSDF_DIGESTS_H
#define COSDF_DIGESTS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "cosdf_data_file.h"

#define COSDF_LAST_BINARY32 0x3F490FDAu
#define COSDF_DIGEST_CHUNK (1u << 20)
#define COSDF_DIGEST_CHUNKS (COSDF_LAST_BINARY32 / COSDF_DIGEST_CHUNK + 1)

static const char* const cosdf_digest_directions[COSDF_DATA_MODES] = {"nearest", "upward", "downward",
                                                                      "towardzero"};

/* h extended by the results of x and -x, or by a chunk's digest: FNV-1a
 * 64's step on a whole 64-bit word, the result for x in its high half and
 * for -x in its low half.  Hashing is most of an exhaustive run's cost, and
 * a word a step takes an eighth of the byte-wise steps.  Each step is a
 * bijection of h for a given word, so a single result that differs always
 * changes the digest. */
static inline uint64_t cosdf_digest_pair(uint64_t h, uint32_t x, uint32_t negated) {
  return (h ^ ((uint64_t)x << 32 | negated)) * 0x100000001b3ull;
}
static inline uint64_t cosdf_digest_chunk(uint64_t h, uint64_t chunk) {
  return (h ^ chunk) * 0x100000001b3ull;
}

/* The encodings of chunk c: first to last, both included. */
static inline uint32_t cosdf_digest_chunk_first(uint32_t c) { return c * COSDF_DIGEST_CHUNK; }
static inline uint32_t cosdf_digest_chunk_last(uint32_t c) {
  const uint32_t first = cosdf_digest_chunk_first(c);
  return COSDF_LAST_BINARY32 - first < COSDF_DIGEST_CHUNK - 1 ? COSDF_LAST_BINARY32
                                                              : first + (COSDF_DIGEST_CHUNK - 1);
}

/* Reads the published digests, in direction order, from path; otherwise
 * writes why (a damaged file says COSDF_DATA_DAMAGED) and returns 0. */
static inline int cosdf_read_digests(const char* path, uint64_t digests[COSDF_DATA_MODES], char* why,
                                     size_t size) {
  struct cosdf_data_reader r;
  if (!cosdf_data_open(&r, path)) {
    snprintf(why, size, "%s", r.error);
    return 0;
  }
  const char* line;
  size_t n;
  int status, read = 0;
  while ((status = cosdf_data_next_line(&r, &line, &n)) > 0) {
    if (read == COSDF_DATA_MODES) {
      status = cosdf_data_damaged(&r, "more than one digest a direction");
      break;
    }
    const char* name = cosdf_digest_directions[read];
    const size_t name_length = strlen(name);
    char reason[128];
    if (n < name_length + 1 || !cosdf_starts_with(line, n, name) || line[name_length] != ' ') {
      snprintf(reason, sizeof reason, "expected '%s 0x' and 16 hexadecimal digits", name);
      status = cosdf_data_damaged(&r, reason);
      break;
    }
    if (!cosdf_hex_field(line + name_length + 1, n - name_length - 1, 16, "digest", &digests[read], reason,
                         sizeof reason)) {
      status = cosdf_data_damaged(&r, reason);
      break;
    }
    ++read;
  }
  if (status == 0 && read < COSDF_DATA_MODES)
    snprintf(r.error, sizeof r.error, COSDF_DATA_DAMAGED "%s: %d digests, not one a direction", path, read);
  if (status != 0 || read < COSDF_DATA_MODES) snprintf(why, size, "%s", r.error);
  cosdf_data_close(&r);
  return status == 0 && read == COSDF_DATA_MODES;
}

#endif
