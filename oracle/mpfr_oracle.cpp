#include "mpfr_oracle.h"

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <mpfr.h>

#include "coefficients.h"
#include "mpfr_number.h"
#include "mpfr_rounding.h"

namespace cosdf::oracle {
namespace {

// MPFR's exponents count a significand in [1/2, 1): binary64 spans
// [2^-1074, 2^1024), binary32 [2^-149, 2^128).
constexpr mpfr_exp_t binary64_emin = -1073, binary64_emax = 1024;
constexpr mpfr_exp_t binary32_emin = -148, binary32_emax = 128;

// Restores the caller's exponent range, which is per thread.
class ExponentRange {
public:
  ExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {}
  ~ExponentRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  ExponentRange(const ExponentRange&) = delete;
  ExponentRange& operator=(const ExponentRange&) = delete;

  static void use(mpfr_exp_t emin, mpfr_exp_t emax) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }

private:
  mpfr_exp_t emin_, emax_;
};

class Binary64 : public MpfrNumber {
public:
  Binary64() : MpfrNumber(53) {}
  explicit Binary64(double v) : MpfrNumber(53, v) {} // exact: v has 53 bits
};

// One binary64 operation: rounded once in direction rnd, then brought into
// binary64's range with overflow and gradual underflow as IEEE 754 does.
template <class Op> void step(Binary64& r, const Binary64& a, const Binary64& b, mpfr_rnd_t rnd, Op op) {
  int inexact = op(r.get(), a.get(), b.get(), rnd);
  inexact = mpfr_check_range(r.get(), inexact, rnd);
  mpfr_subnormalize(r.get(), inexact, rnd);
}

float to_binary32(const Binary64& sum, mpfr_rnd_t rnd) {
  ExponentRange::use(binary32_emin, binary32_emax);
  MpfrNumber result(24);
  int inexact = mpfr_set(result.get(), sum.get(), rnd);
  inexact = mpfr_check_range(result.get(), inexact, rnd);
  mpfr_subnormalize(result.get(), inexact, rnd);
  return mpfr_get_flt(result.get(), MPFR_RNDN); // exact: result has 24 bits
}

template <class Op> double binary64_op(double a, double b, Mode m, Op op) {
  ExponentRange saved;
  ExponentRange::use(binary64_emin, binary64_emax);
  const Binary64 va(a), vb(b);
  Binary64 r;
  step(r, va, vb, mpfr_direction(m), op);
  return mpfr_get_d(r.get(), MPFR_RNDN); // exact: r is a binary64 value
}

// A program with its operands resolved to slots: x, 1, K2, K4, K6, K8, then
// each operation's result in order.
struct CompiledProgram {
  struct Step {
    std::size_t dst, a, b;
    char op;
  };
  std::vector<Step> steps;
  std::size_t slots = 0, sum = 0;
};

CompiledProgram compile(const std::vector<Operation>& ops) {
  std::map<std::string, std::size_t> slot{{"x", 0}, {"1", 1}, {"K2", 2}, {"K4", 3}, {"K6", 4}, {"K8", 5}};
  const auto at = [&slot](const std::string& name) {
    const auto found = slot.find(name);
    if (found == slot.end()) throw std::logic_error("operand " + name + " is used before it is computed");
    return found->second;
  };
  CompiledProgram c;
  for (const Operation& o : ops) {
    const CompiledProgram::Step st{slot.size(), at(o.a), at(o.b), o.op};
    slot[o.dst] = st.dst;
    c.steps.push_back(st);
  }
  c.slots = slot.size();
  c.sum = at("sum");
  return c;
}

const CompiledProgram& compiled(Order o) {
  static const CompiledProgram fixed = compile(program(Order::fixed)),
                               regrouped = compile(program(Order::regrouped)),
                               horner = compile(program(Order::horner));
  return o == Order::horner ? horner : o == Order::regrouped ? regrouped : fixed;
}

} // namespace

double binary64_add(double a, double b, Mode m) { return binary64_op(a, b, m, mpfr_add); }
double binary64_mul(double a, double b, Mode m) { return binary64_op(a, b, m, mpfr_mul); }

double binary64_fma(double a, double b, double c, Mode m) {
  ExponentRange saved;
  ExponentRange::use(binary64_emin, binary64_emax);
  const Binary64 va(a), vb(b), vc(c);
  Binary64 r;
  const mpfr_rnd_t rnd = mpfr_direction(m);
  // MPFR forms the product exactly, beyond the exponent range if need be.
  int inexact = mpfr_fma(r.get(), va.get(), vb.get(), vc.get(), rnd);
  inexact = mpfr_check_range(r.get(), inexact, rnd);
  mpfr_subnormalize(r.get(), inexact, rnd);
  return mpfr_get_d(r.get(), MPFR_RNDN); // exact: r is a binary64 value
}

float binary32_round(double d, Mode m) {
  ExponentRange saved;
  return to_binary32(Binary64(d), mpfr_direction(m));
}

float mpfr_evaluate(Order o, const std::array<double, 4>& k, double x, Mode m) {
  const CompiledProgram& c = compiled(o);
  const mpfr_rnd_t rnd = mpfr_direction(m);
  ExponentRange saved;
  ExponentRange::use(binary64_emin, binary64_emax);
  std::vector<Binary64> values(c.slots);
  const double inputs[] = {x, 1.0, k[0], k[1], k[2], k[3]};
  for (std::size_t i = 0; i < std::size(inputs); ++i) mpfr_set_d(values[i].get(), inputs[i], MPFR_RNDN);
  for (const auto& st : c.steps)
    step(values[st.dst], values[st.a], values[st.b], rnd, st.op == '+' ? mpfr_add : mpfr_mul);
  return to_binary32(values[c.sum], rnd);
}

float mpfr_cosdf(double x, Mode m) { return mpfr_evaluate(Order::fixed, {K2, K4, K6, K8}, x, m); }

} // namespace cosdf::oracle
