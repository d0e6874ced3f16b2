/*
 * Runs every flag case and its negation through the scalar function and each batch path, and
 * compares the status flags left raised with those the case lists. check_flags first settles which
 * flags can be compared and stores that mask in a file-level variable, which the flag reader
 * handed to the shape checker then uses. Differences from either route end in the same record
 * function, which counts them in the FlagCheck being built.
 */
#include "flags.h"

#include <bit>
#include <cfenv>

#include "cosdf_batch_shapes.h"
#include "cosdf_flag_cases.h"
#include "math_internal.h"
#include "opaque_call.h"
#include "rounding.h"

namespace cosdf::report {
namespace {

using oracle::Mode;

constexpr std::size_t kept_examples = 8;

// Global because checked_flags_raised is passed as a plain function without a context argument.
// check_flags must set it before any flags are read, and two concurrent calls would share it.
int checked_flags = 0;

void clear_status_flags() { std::feclearexcept(FE_ALL_EXCEPT); }
int checked_flags_raised() { return cosdf_flags_raised() & checked_flags; }

struct Context {
  FlagCheck& check;
  Mode m;
  std::uint64_t x_bits;
  int want;
};

// Every mismatch is counted, but only the first eight are kept as examples.
void record(Context& c, const std::string& where, int got, int want) {
  ++c.check.mismatches;
  if (c.check.examples.size() < kept_examples) c.check.examples.push_back({where, c.m, c.x_bits, got, want});
}

// The flags of one call of __cosdf, in a call of its own so that nothing of
// the caller's moves across the change of direction or the clearing.
COSDF_OPAQUE_CALL int scalar_flags(Mode m, double x) {
  oracle::ScopedRounding rounding(m);
  // The volatile argument and result force the call to happen at run time, between the clearing
  // and the reading of the flags.
  volatile double arg = x;
  clear_status_flags();
  volatile float r = __cosdf(arg);
  (void)r;
  const int got = checked_flags_raised();
  clear_status_flags();
  return got;
}

// Every length of one path in one direction, likewise.
COSDF_OPAQUE_CALL std::uint64_t shape_flags(const __cosdf_batch_path& p, double x, std::vector<double>& zeros,
                                            std::vector<float>& ys, Context& c) {
  oracle::ScopedRounding rounding(c.m);
  const std::uint64_t runs = cosdf_check_shape_flags(
      &p, x, c.want, zeros.data(), ys.data(), clear_status_flags, checked_flags_raised,
      [](void* context, const char* path, std::size_t n, std::size_t at, int got) {
        auto& ctx = *static_cast<Context*>(context);
        // An empty batch has no argument to raise anything, so it is expected to leave no flags,
        // whatever the case lists.
        const std::string where = n == 0    ? std::string("empty")
                                  : at == n ? "in all " + std::to_string(n) + " elements"
                                            : "at element " + std::to_string(at) + " of " + std::to_string(n);
        record(ctx, std::string(path) + " (" + where + ")", got, n ? ctx.want : 0);
      },
      &c);
  clear_status_flags();
  return runs;
}

} // namespace

std::string flags_text(int flags) {
  char text[96];
  cosdf_flags_text(flags, text, sizeof text);
  return text;
}

FlagCheck check_flags(const Directions& directions) {
  FlagCheck check;
  checked_flags = cosdf_flags_the_arithmetic_raises();
  check.checked_flags = checked_flags;
  // With nothing to compare, the result has zero runs and zero mismatches.
  if (checked_flags == 0) return check;
  std::vector<__cosdf_batch_path> paths(1 + COSDF_MAX_BATCH_PATHS);
  paths.resize(cosdf_checked_paths(paths.data()));
  paths[0].name = "__cosdf_batch";
  std::vector<double> zeros(cosdf_longest_shape() + 1, 0.0);
  std::vector<float> ys(cosdf_longest_shape() + 2);
  for (const Mode m : oracle::all_modes) {
    if (m != Mode::nearest && !directions[m]) continue;
    for (const auto& fc : cosdf_flag_cases) {
      if (!(fc.directions & COSDF_DIRECTION(static_cast<int>(m)))) continue;
      // Masked like the flags read back: a case listing two flags, one of them in the mask,
      // expects just that one.
      const int want = fc.flags & checked_flags;
      for (const double x : {std::bit_cast<double>(fc.x), -std::bit_cast<double>(fc.x)}) {
        Context c{check, m, std::bit_cast<std::uint64_t>(x), want};
        const int got = scalar_flags(m, x);
        ++check.runs;
        if (got != want) record(c, "__cosdf", got, want);
        for (const auto& p : paths) check.runs += shape_flags(p, x, zeros, ys, c);
      }
    }
  }
  return check;
}

} // namespace cosdf::report
