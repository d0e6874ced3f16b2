/* The batch lengths and layouts that send every argument through every
 * branch and lane of a batch path, derived from the structure the path
 * reports (struct __cosdf_batch_path), so that a new path is covered
 * without a list to edit.  Compiles as C and as C++; shared by the
 * conformance checker, the report and the unit tests.
 *
 * Lengths: every n below the pipeline's start plus four vectors (the empty
 * batch, every length shorter than a vector, the unrolled loop with each
 * remainder, and the pipeline with every ending: it takes two pairs of
 * vectors a turn, so its ending depends on n modulo four vectors), and
 * three streamed lengths, which end the prefetching pipeline both ways and
 * leave no element, one element and an overlapping vector after the whole
 * vectors.
 *
 * Layouts: rotation r of a batch of n holds argument (i + r) mod count at
 * element i, and a batch runs once for each r below count, so that every
 * argument visits every element, hence every lane of every vector and every
 * branch's share of the batch, at the cost of count runs per length
 * whatever n is.  x and y shift by one element on alternate rotations, so
 * that both arrays are seen aligned and not. */
#ifndef COSDF_BATCH_SHAPES_H
#define COSDF_BATCH_SHAPES_H

#include <stddef.h>

#include "math_internal.h"

/* The paths a check runs: "dispatch" (__cosdf_batch, with the structure of
 * the path it runs, by the kernel's rule the last available one), then
 * every path this processor runs.  out holds 1 + COSDF_MAX_BATCH_PATHS;
 * returns how many. */
static inline size_t cosdf_checked_paths(struct __cosdf_batch_path* out) {
  struct __cosdf_batch_path all[COSDF_MAX_BATCH_PATHS];
  const size_t n = __cosdf_batch_paths(all);
  size_t k = 1;
  out[0] = all[0];
  for (size_t i = 0; i < n; ++i)
    if (all[i].available) out[0] = out[k++] = all[i];
  out[0].name = "dispatch";
  out[0].run = __cosdf_batch;
  return k;
}

/* More than any path's lengths. */
#define COSDF_MAX_SHAPES 256

/* Fills lengths with the path's lengths, shortest first; returns how many. */
static inline size_t cosdf_batch_shapes(const struct __cosdf_batch_path* p, size_t* lengths) {
  const size_t vectors = 4 * p->lanes;
  const size_t short_end = p->pipelined_from + vectors;
  size_t k = 0;
  for (size_t n = 0; n < short_end && k < COSDF_MAX_SHAPES; ++n) lengths[k++] = n;
  if (p->streamed_from) {
    const size_t tails[3] = {0, vectors / 2 + 1, vectors - 1};
    for (size_t t = 0; t < 3 && k < COSDF_MAX_SHAPES; ++t) lengths[k++] = p->streamed_from + tails[t];
  }
  return k;
}

/* The runs that lay count arguments through a batch of n elements. */
static inline size_t cosdf_shape_rotations(size_t n, size_t count) { return n == 0 ? 1 : count; }

/* The argument at element i of rotation r. */
static inline size_t cosdf_shape_argument(size_t i, size_t r, size_t count) { return (i + r) % count; }

/* The offsets, in elements, of x and of y from an aligned array in rotation r. */
static inline size_t cosdf_shape_x_offset(size_t r) { return r % 2; }
static inline size_t cosdf_shape_y_offset(size_t r) { return (r / 2) % 2; }

#endif
