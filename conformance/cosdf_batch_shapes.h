/* The batch lengths and layouts that send every argument through every
 * branch and lane of a batch path, derived from the structure the path
 * reports (struct __cosdf_batch_path), so that a new path is covered
 * without a list to edit, and the runs that check them.  Compiles as C and
 * as C++; shared by the conformance checker, the report and the unit tests.
 *
 * Lengths: every n below the pipeline's start plus four vectors (the empty
 * batch, every length shorter than a vector, the unrolled loop with each
 * remainder, and the pipeline with every ending: it takes two pairs of
 * vectors a turn, so its ending depends on n modulo four vectors), and two
 * streamed lengths, which end the prefetching pipeline both ways, the
 * second with a vector and a partial one after the pairs (what follows the
 * prefetching pipeline is the code of the shorter lengths).
 *
 * Layouts: the arguments lie on a tape, tape[k] = argument k mod period,
 * where the period is their count rounded up to odd (the extra slot repeats
 * argument 0), so that it shares no factor with a vector or a turn of the
 * pipeline (a power of two elements).  A run reads x from tape + r, and
 * element i holds argument (i + r) mod period; y shifts by one element on
 * alternate pairs of runs.
 *
 * A short length runs once for every r below the period, so that every
 * argument visits every element, hence every lane of every vector and every
 * branch's share of the batch, and x is read at every alignment.  A streamed length is too long to repeat per
 * argument, and needs not: most of it is the prefetching loop, whose every
 * turn is the same code over four vectors, and in any one run an odd period
 * puts every argument at every element of a turn (i modulo the turn and
 * modulo the period take every pair of values within their product, which
 * the loop outlasts).  What the loop does not repeat, the pipeline's first
 * pair, its ending and what follows, is pairs of vectors: r steps by a
 * pair, so that over period / (2 lanes) runs, rounded up, every argument
 * passes through every pair of the batch.  (What follows the prefetching pipeline is also the code of the
 * shorter lengths, which see every argument at every element.)  Should the
 * arguments be too many for the loop to hold a whole period of every turn,
 * a streamed length runs at every r as a short one does.
 *
 * An empty batch gets null pointers, which it must not touch. */
#ifndef COSDF_BATCH_SHAPES_H
#define COSDF_BATCH_SHAPES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "cosdf_data_file.h" /* cosdf_same_result, the one rule for comparing results */
#include "math_internal.h"

/* More than any path's lengths. */
#define COSDF_MAX_SHAPES 256

/* The paths a check runs: "dispatch" (__cosdf_batch, with the structure of
 * the path the kernel marks as the one it runs), then every path this
 * processor runs.  out holds 1 + COSDF_MAX_BATCH_PATHS; returns how many. */
static inline size_t cosdf_checked_paths(struct __cosdf_batch_path* out) {
  struct __cosdf_batch_path all[COSDF_MAX_BATCH_PATHS];
  memset(all, 0, sizeof all);
  const size_t n = __cosdf_batch_paths(all);
  size_t k = 1;
  out[0] = all[0];
  for (size_t i = 0; i < n; ++i) {
    if (all[i].available) out[k++] = all[i];
    if (all[i].dispatched) out[0] = all[i];
  }
  out[0].name = "dispatch";
  out[0].run = __cosdf_batch;
  return k;
}

/* Fills lengths with the path's lengths, shortest first; returns how many. */
static inline size_t cosdf_batch_shapes(const struct __cosdf_batch_path* p, size_t* lengths) {
  const size_t vectors = 4 * p->lanes;
  const size_t short_end = p->pipelined_from + vectors;
  size_t k = 0;
  for (size_t n = 0; n < short_end && k < COSDF_MAX_SHAPES; ++n) lengths[k++] = n;
  if (p->streamed_from) {
    lengths[k++] = p->streamed_from;
    if (k < COSDF_MAX_SHAPES) lengths[k++] = p->streamed_from + vectors - 1;
  }
  return k;
}

/* The longest length of any checked path. */
static inline size_t cosdf_longest_shape(void) {
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  size_t lengths[COSDF_MAX_SHAPES], longest = 0;
  const size_t n = cosdf_checked_paths(paths);
  for (size_t p = 0; p < n; ++p) {
    const size_t k = cosdf_batch_shapes(&paths[p], lengths);
    if (k && lengths[k - 1] > longest) longest = lengths[k - 1];
  }
  return longest;
}

static inline uint32_t cosdf_float_bits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

/* The tape of count arguments: its period, its length (a run reads from
 * up to a period in), and which argument tape[k] holds. */
static inline size_t cosdf_tape_period(size_t count) { return count | 1; }
static inline size_t cosdf_tape_length(size_t count) {
  return cosdf_tape_period(count) + cosdf_longest_shape();
}
static inline size_t cosdf_tape_argument(size_t k, size_t count) {
  const size_t i = k % cosdf_tape_period(count);
  return i < count ? i : 0;
}

/* The offsets x is read from at length n: every one below the period, or
 * for a streamed length whose loop holds every turn of a period, steps of a
 * pair.  Returns the step; *runs gets how many. */
static inline size_t cosdf_run_step(const struct __cosdf_batch_path* p, size_t n, size_t count,
                                    size_t* runs) {
  const size_t period = cosdf_tape_period(count), turn = 4 * p->lanes;
  const int streamed = p->streamed_from && n >= p->streamed_from;
  /* The loop covers all but the prefetch distance and the pipeline's ends,
   * well over half of the shortest streamed length. */
  if (streamed && turn * period <= p->streamed_from / 2) {
    const size_t step = 2 * p->lanes;
    *runs = (period + step - 1) / step;
    return step;
  }
  *runs = period;
  return 1;
}

/* A result that differs: element i of a batch of n read from tape + r (the
 * argument is tape[r + i]).  i == n means the batch wrote just past y[n - 1],
 * and i == (size_t)-1 just before y[0]; got is then what it wrote. */
typedef void (*cosdf_shape_mismatch)(void* context, const char* path, size_t n, size_t r, size_t i,
                                     uint32_t got);

/* Runs path p over its every length and layout: x from tape, of count
 * arguments laid as above, the expected bits from want (want[k] for tape[k],
 * in the rounding direction the caller has set); y holds
 * cosdf_longest_shape() + 2 floats.  Reports each
 * mismatch and returns the number of results compared. */
static inline uint64_t cosdf_check_shapes(const struct __cosdf_batch_path* p, const double* tape,
                                          const uint32_t* want, size_t count, float* y,
                                          cosdf_shape_mismatch mismatch, void* context) {
  const uint32_t guard = 0x7FBADBADu; /* a NaN no evaluation makes */
  size_t lengths[COSDF_MAX_SHAPES];
  const size_t shapes = cosdf_batch_shapes(p, lengths);
  uint64_t compared = 0;
  for (size_t s = 0; s < shapes; ++s) {
    const size_t n = lengths[s];
    if (n == 0) {
      p->run(NULL, NULL, 0);
      continue;
    }
    size_t runs;
    const size_t step = cosdf_run_step(p, n, count, &runs);
    for (size_t run = 0; run < runs; ++run) {
      const size_t r = run * step;
      float* ys = y + (run / 2) % 2;
      memcpy(&y[0], &guard, sizeof guard);
      memcpy(&ys[n], &guard, sizeof guard);
      p->run(tape + r, ys, n);
      if (ys != y && cosdf_float_bits(y[0]) != guard)
        mismatch(context, p->name, n, r, (size_t)-1, cosdf_float_bits(y[0]));
      /* Equal bits are the same result: the rule and the report are needed
       * only from the first element that differs on. */
      size_t i = 0;
      while (i < n && cosdf_float_bits(ys[i]) == want[r + i]) ++i;
      for (; i < n; ++i) {
        const uint32_t got = cosdf_float_bits(ys[i]);
        if (!cosdf_same_result(got, want[r + i])) mismatch(context, p->name, n, r, i, got);
      }
      if (cosdf_float_bits(ys[n]) != guard) mismatch(context, p->name, n, r, n, cosdf_float_bits(ys[n]));
      compared += n;
    }
  }
  return compared;
}

/* The flags a run raised differ: a batch of n holding special at element at
 * (at == n: at every element) and +0 elsewhere. */
typedef void (*cosdf_flags_mismatch)(void* context, const char* path, size_t n, size_t at, int got);

/* Runs path p over its every length with one special argument among zeros
 * (which raise nothing: every step is exact), which must raise exactly
 * want, and an empty batch, which must raise nothing.  On the short lengths
 * the special visits every element; on the streamed ones, which are too
 * long for that, it sits at the first and the last element and fills the
 * whole batch.  x holds cosdf_longest_shape() zeros, and is left so;
 * read_flags() clears nothing and returns the flags raised since
 * reset_flags().  Returns the runs checked. */
static inline uint64_t cosdf_check_shape_flags(const struct __cosdf_batch_path* p, double special, int want,
                                               double* x, float* y, void (*reset_flags)(void),
                                               int (*read_flags)(void), cosdf_flags_mismatch mismatch,
                                               void* context) {
  size_t lengths[COSDF_MAX_SHAPES];
  const size_t shapes = cosdf_batch_shapes(p, lengths);
  uint64_t runs = 0;
  for (size_t s = 0; s < shapes; ++s) {
    const size_t n = lengths[s];
    const int streamed = p->streamed_from && n >= p->streamed_from;
    if (n == 0) {
      reset_flags();
      p->run(NULL, NULL, 0);
      const int got = read_flags();
      if (got != 0) mismatch(context, p->name, 0, 0, got);
      ++runs;
      continue;
    }
    for (size_t at = 0; at <= n; ++at) {
      if (streamed && at != 0 && at != n - 1 && at != n) continue;
      if (at < n)
        x[at] = special;
      else
        for (size_t i = 0; i < n; ++i) x[i] = special;
      reset_flags();
      p->run(x, y, n);
      const int got = read_flags();
      if (got != want) mismatch(context, p->name, n, at, got);
      if (at < n)
        x[at] = 0.0;
      else
        for (size_t i = 0; i < n; ++i) x[i] = 0.0;
      ++runs;
    }
  }
  return runs;
}

#endif
