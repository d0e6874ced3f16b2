/*
 * Fills a block with emulated results through a loop whose rounding direction is a template
 * argument, so the direction is chosen once per block and not per element. Four plain functions
 * wrap that same loop, one for each direction, and the switch sends a call to the matching one.
 */
#include "emulation.h"

#include "emulated_cosdf.h"
#include "vector_clone.h"

namespace cosdf::report {
namespace {

using oracle::Mode;

// One function per direction: target clones cannot be templates.
template <Mode M>
[[gnu::always_inline]] inline void emulate_each(const double* xs, float* want, std::size_t n) {
  // Inlined into each wrapper, so that the loop is compiled for the targets the wrapper is cloned
  // for.
  for (std::size_t k = 0; k < n; ++k) want[k] = oracle::emulated_cosdf<M>(xs[k]);
}
COSDF_VECTOR_CLONES void emulate_nearest(const double* xs, float* want, std::size_t n) {
  emulate_each<Mode::nearest>(xs, want, n);
}
COSDF_VECTOR_CLONES void emulate_upward(const double* xs, float* want, std::size_t n) {
  emulate_each<Mode::upward>(xs, want, n);
}
COSDF_VECTOR_CLONES void emulate_downward(const double* xs, float* want, std::size_t n) {
  emulate_each<Mode::downward>(xs, want, n);
}
COSDF_VECTOR_CLONES void emulate_towardzero(const double* xs, float* want, std::size_t n) {
  emulate_each<Mode::towardzero>(xs, want, n);
}

} // namespace

void emulate_block(Mode m, const double* xs, float* want, std::size_t n) {
  switch (m) {
  case Mode::nearest: return emulate_nearest(xs, want, n);
  case Mode::upward: return emulate_upward(xs, want, n);
  case Mode::downward: return emulate_downward(xs, want, n);
  case Mode::towardzero: return emulate_towardzero(xs, want, n);
  }
}

} // namespace cosdf::report
