// The emulated oracle over blocks of arguments, for the sweeps and the
// published digests: loops over oracle::emulated_cosdf compiled for the
// widest vector unit the processor has.
#ifndef COSDF_REPORT_EMULATION_H
#define COSDF_REPORT_EMULATION_H

#include <cstddef>

#include "rounding.h"

namespace cosdf::report {

// want[k] = the fixed evaluation's result for xs[k] in direction m, for k
// below n.  Needs the processor in round to nearest.
void emulate_block(oracle::Mode m, const double* xs, float* want, std::size_t n);

} // namespace cosdf::report

#endif
