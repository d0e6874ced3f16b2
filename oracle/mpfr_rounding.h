// The rounding directions in MPFR's spelling, for the MPFR-based references.
#ifndef COSDF_ORACLE_MPFR_ROUNDING_H
#define COSDF_ORACLE_MPFR_ROUNDING_H

#include <mpfr.h>

#include "rounding.h"

namespace cosdf::oracle {

inline mpfr_rnd_t mpfr_direction(Mode m) {
  switch (m) {
  case Mode::nearest: return MPFR_RNDN;
  case Mode::upward: return MPFR_RNDU;
  case Mode::downward: return MPFR_RNDD;
  case Mode::towardzero: return MPFR_RNDZ;
  }
  return MPFR_RNDN;
}

} // namespace cosdf::oracle

#endif
