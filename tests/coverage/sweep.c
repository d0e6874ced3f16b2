/* Runs every batch path this processor has, and the dispatcher, over every
 * length up to past each threshold of its structure: 0 to the pipeline's
 * start plus sixteen vectors, and the streamed start plus 0 to sixteen
 * vectors.  The batch's branches depend on n alone (its comparisons with
 * the vector width and the thresholds, and n modulo four vectors, the
 * pipeline's turn), not on the data, the alignment or the rounding
 * direction, so these lengths reach every branch this processor can reach:
 * branch coverage measures each check against this sweep, and lists what
 * the sweep does not reach as unreachable here.  Brute force on purpose,
 * rather than the checks' own choice of lengths (cosdf_batch_shapes.h),
 * which it is there to judge. */
#include <stdio.h>
#include <stdlib.h>

#include "math_internal.h"

/* Every length that reaches a branch of a path of that structure. */
static void sweep(void (*run)(const double*, float*, size_t), const struct __cosdf_batch_path* shape,
                  double* x, float* y) {
  const size_t vectors = 16 * shape->lanes;
  for (size_t n = 0; n <= shape->pipelined_from + vectors; ++n) run(n ? x : NULL, n ? y : NULL, n);
  if (shape->streamed_from)
    for (size_t n = shape->streamed_from; n <= shape->streamed_from + vectors; ++n) run(x, y, n);
}

int main(void) {
  struct __cosdf_batch_path paths[COSDF_MAX_BATCH_PATHS];
  const size_t count = __cosdf_batch_paths(paths);
  size_t longest = 0;
  for (size_t p = 0; p < count; ++p) {
    const size_t from = paths[p].streamed_from ? paths[p].streamed_from : paths[p].pipelined_from;
    if (from + 16 * paths[p].lanes > longest) longest = from + 16 * paths[p].lanes;
  }
  double* x = calloc(longest + 1, sizeof *x);
  float* y = calloc(longest + 1, sizeof *y);
  if (!x || !y) {
    fprintf(stderr, "out of memory\n");
    free(x);
    free(y);
    return 2;
  }
  /* The dispatcher runs the last available path, with its structure. */
  size_t widest = 0;
  for (size_t p = 0; p < count; ++p)
    if (paths[p].available) {
      sweep(paths[p].run, &paths[p], x, y);
      widest = p;
    }
  sweep(__cosdf_batch, &paths[widest], x, y);
  free(x);
  free(y);
  return 0;
}
