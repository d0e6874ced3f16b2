// An MPFR number that owns its storage: initialised with its precision and
// cleared at the end of its scope, so that no early return leaks one.
#ifndef COSDF_ORACLE_MPFR_NUMBER_H
#define COSDF_ORACLE_MPFR_NUMBER_H

#include <mpfr.h>

namespace cosdf::oracle {

class MpfrNumber {
public:
  explicit MpfrNumber(mpfr_prec_t bits) { mpfr_init2(v_, bits); }
  // v rounded to nearest at that precision (exact for 53 bits or more).
  MpfrNumber(mpfr_prec_t bits, double v) : MpfrNumber(bits) { mpfr_set_d(v_, v, MPFR_RNDN); }
  ~MpfrNumber() { mpfr_clear(v_); }
  MpfrNumber(const MpfrNumber&) = delete;
  MpfrNumber& operator=(const MpfrNumber&) = delete;

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

private:
  mpfr_t v_;
};

} // namespace cosdf::oracle

#endif
