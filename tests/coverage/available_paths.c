/* Prints every batch path of this build and whether this processor runs
 * it, one path a line ("avx2 available"), as the kernel's own list says.
 * The wrong kernels confined to one path are checked only where it runs,
 * and branch coverage takes from it what this processor cannot reach. */
#include <stdio.h>

#include "math_internal.h"

int main(void) {
  struct __cosdf_batch_path paths[COSDF_MAX_BATCH_PATHS];
  const size_t n = __cosdf_batch_paths(paths);
  for (size_t i = 0; i < n; ++i)
    printf("%s %s\n", paths[i].name, paths[i].available ? "available" : "unavailable");
  return 0;
}
