#include "discriminating.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <set>
#include <sstream>
#include <utility>

#include "cosdf_batch_shapes.h"
#include "cosdf_data_file.h"
#include "math_internal.h"
#include "mpfr_oracle.h"
#include "opaque_call.h"
#include "paths.h"
#include "rounding.h"

namespace cosdf::report {
namespace {

using oracle::Mode;

constexpr std::size_t kept_examples = 8;

// The kernel in one direction, in a call of its own so that no arithmetic
// of the caller moves across the change of direction.
COSDF_OPAQUE_CALL void run_under(Mode m, BatchFunction f, const std::vector<double>& xs,
                                 std::vector<float>& ys) {
  oracle::ScopedRounding rounding(m);
  f(xs.data(), ys.data(), xs.size());
}

// (case, direction) pairs, a case's negation counted as the case.
using Differences = std::set<std::pair<std::size_t, std::size_t>>;

// What each named wrong evaluation changes, from the data's last column:
// "direction:name,name;direction:name".  Names may contain ':' themselves.
std::vector<std::pair<std::string, Differences>>
exposures(const std::vector<test::DiscriminatingCase>& cases) {
  std::vector<std::pair<std::string, Differences>> by_name;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::istringstream groups(cases[i].note);
    for (std::string group; std::getline(groups, group, ';');) {
      const auto colon = group.find(':');
      const auto mode = oracle::parse_mode(group.substr(0, colon));
      if (colon == std::string::npos || !mode) continue;
      std::istringstream names(group.substr(colon + 1));
      for (std::string name; std::getline(names, name, ',');) {
        auto it =
            std::find_if(by_name.begin(), by_name.end(), [&](const auto& e) { return e.first == name; });
        if (it == by_name.end()) it = by_name.insert(by_name.end(), {name, {}});
        it->second.insert({i, static_cast<std::size_t>(*mode)});
      }
    }
  }
  return by_name;
}

} // namespace

namespace {

struct ShapeContext {
  const std::vector<double>& tape;
  const std::vector<std::uint32_t>& want;
  Mode m;
  std::size_t count;
  EntryPointMismatches& e;
  std::vector<std::uint8_t>& seen; // per case, a bit per direction that differed
  DiscriminatingCheck& check;
};

// where() names the place; it runs only for the examples kept, since a
// wrong path can differ on millions of results.
template <class Where>
void record(ShapeContext& c, std::size_t k, Where where, std::uint32_t got, std::uint32_t want) {
  ++c.e.mismatches[c.m];
  c.seen[cosdf_tape_argument(k, c.count) / 2] |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(c.m));
  if (c.check.examples.size() < kept_examples)
    c.check.examples.push_back({std::bit_cast<std::uint64_t>(c.tape[k]), where(), c.m, got, want});
}

void shape_mismatch(void* context, const char* path, std::size_t n, std::size_t r, std::size_t i,
                    std::uint32_t got) {
  auto& c = *static_cast<ShapeContext*>(context);
  const auto where = [&] {
    return std::string(path) + " (n = " + std::to_string(n) + ", element " +
           (i < n    ? std::to_string(i)
            : i == n ? "past the end"
                     : "before y") +
           ")";
  };
  record(c, r + (i < n ? i : 0), where, got, i < n ? c.want[r + i] : c.want[r]);
}

// Every length and rotation of one path in one direction, in a call of its
// own so that no arithmetic of the caller moves across the change of
// direction.
COSDF_OPAQUE_CALL std::uint64_t check_shapes_under(const __cosdf_batch_path& p, ShapeContext& c,
                                                   std::vector<float>& ys) {
  oracle::ScopedRounding rounding(c.m);
  return cosdf_check_shapes(&p, c.tape.data(), c.want.data(), c.count, ys.data(), shape_mismatch, &c);
}

} // namespace

DiscriminatingCheck check_discriminating(const std::vector<test::DiscriminatingCase>& cases,
                                         const Directions& directions) {
  std::vector<double> xs;
  for (const auto& c : cases) {
    xs.push_back(std::bit_cast<double>(c.x_bits));
    xs.push_back(-std::bit_cast<double>(c.x_bits));
  }
  const std::size_t count = xs.size();
  std::vector<double> tape(cosdf_tape_length(count));
  for (std::size_t k = 0; k < tape.size(); ++k) tape[k] = xs[cosdf_tape_argument(k, count)];
  std::vector<float> ys(cosdf_longest_shape() + 2);
  std::vector<__cosdf_batch_path> paths(1 + COSDF_MAX_BATCH_PATHS);
  paths.resize(cosdf_checked_paths(paths.data()));
  paths[0].name = "__cosdf_batch";

  DiscriminatingCheck check;
  check.arguments = count;
  const auto known = exposures(cases);
  std::vector<EntryPointMismatches> entry_points{{"__cosdf", {}, {}, {}}};
  for (const auto& p : paths) entry_points.push_back({p.name, {}, {}, {}});
  // A batch path can differ on millions of results; what the diagnosis
  // needs is which (case, direction) pairs, kept as bits until the end.
  std::vector<std::vector<std::uint8_t>> seen(entry_points.size(), std::vector<std::uint8_t>(cases.size()));
  for (const Mode m : oracle::all_modes) {
    if (m != Mode::nearest && !directions[m]) continue;
    std::vector<std::uint32_t> want(tape.size());
    for (std::size_t k = 0; k < tape.size(); ++k)
      want[k] = k < count ? std::bit_cast<std::uint32_t>(oracle::mpfr_cosdf(xs[k], m))
                          : want[cosdf_tape_argument(k, count)];
    {
      ShapeContext c{tape, want, m, count, entry_points[0], seen[0], check};
      std::vector<float> got(count);
      run_under(m, each_cosdf, xs, got);
      entry_points[0].compared[m] = count;
      for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t g = std::bit_cast<std::uint32_t>(got[k]);
        if (!cosdf_same_result(g, want[k]))
          record(
              c, k, [] { return std::string("__cosdf"); }, g, want[k]);
      }
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
      ShapeContext c{tape, want, m, count, entry_points[p + 1], seen[p + 1], check};
      entry_points[p + 1].compared[m] = check_shapes_under(paths[p], c, ys);
    }
  }
  for (std::size_t e = 0; e < entry_points.size(); ++e) {
    Differences differed;
    for (std::size_t i = 0; i < cases.size(); ++i)
      for (std::size_t m = 0; m < oracle::all_modes.size(); ++m)
        if (seen[e][i] & (1u << m)) differed.insert({i, m});
    if (!differed.empty())
      for (const auto& [wrong, differences] : known)
        if (differences == differed) entry_points[e].consistent_with.push_back(wrong);
    check.entry_points.push_back(std::move(entry_points[e]));
  }
  return check;
}

} // namespace cosdf::report
