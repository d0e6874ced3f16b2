// The proofs are about a model: the oracle's coefficients and the program of
// evaluation.h.  Two checks tie it to the kernel itself, so that what they
// prove of the model holds for the kernel:
//
// - The kernel's source defines the same coefficient bits.  They are read
//   from its hexadecimal literals by a strict parser, not from the compiled
//   kernel, where they sit in no place one could name (folded into
//   instructions and vector constants, no symbols); the source's
//   static_asserts tie the literals to the bit patterns it states.
// - The compiled kernel gives the model's bits on the discriminating
//   arguments, both signs, in every direction the arithmetic honours.  Those
//   arguments were searched so that a fused, regrouped or reordered
//   evaluation gives another result on some of them, so a kernel compiled to
//   evaluate otherwise than the program is caught there.
#ifndef COSDF_PROOF_KERNEL_H
#define COSDF_PROOF_KERNEL_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "discriminating_data.h"
#include "evaluation.h"
#include "rounding.h"

namespace cosdf::proof {

struct Kernel {
  std::filesystem::path source; // the file that defines the kernel's coefficients
  float (*cosdf)(double);       // the kernel as compiled
  std::vector<test::DiscriminatingCase> discriminating;
  oracle::PerMode<bool> directions{true, true, true, true}; // those to compare in
};

// The coefficients that a kernel's source text defines, each on a line of
// its own, "constexpr double K2 = -0x1.ffffffd0c5e81p-2;": once each, the
// literal a normal binary64 value written with all 13 hexadecimal digits.
// Throws, naming the line or the coefficient, on anything else.
Coefficients kernel_coefficients(const std::string& source_text);

struct KernelMismatch {
  double x;
  oracle::Mode mode;
  std::uint32_t kernel, model; // binary32 bits
};

struct KernelAgreement {
  std::string coefficients_failure; // empty: the source's coefficients are the model's bits
  std::size_t compared = 0;         // results compared
  std::vector<KernelMismatch> mismatches;
  std::vector<std::string> refused; // directions the processor would not set
};

KernelAgreement check_kernel(const Variant& v, const Kernel& k);

} // namespace cosdf::proof

#endif
