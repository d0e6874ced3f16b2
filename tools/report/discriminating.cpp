#include "discriminating.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <set>
#include <sstream>
#include <utility>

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

void each_cosdf(const double* x, float* y, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) y[i] = __cosdf(x[i]);
}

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

DiscriminatingCheck check_discriminating(const std::vector<test::DiscriminatingCase>& cases,
                                         const Directions& directions) {
  std::vector<double> xs;
  for (const auto& c : cases) {
    xs.push_back(std::bit_cast<double>(c.x_bits));
    xs.push_back(-std::bit_cast<double>(c.x_bits));
  }
  std::vector<std::pair<std::string, BatchFunction>> entry_points{{"__cosdf", each_cosdf},
                                                                  {"__cosdf_batch", __cosdf_batch}};
  for (const auto& p : batch_paths())
    if (p.available) entry_points.emplace_back(p.name, p.run);

  DiscriminatingCheck check;
  check.arguments = xs.size();
  const auto known = exposures(cases);
  for (const auto& [name, run] : entry_points) {
    EntryPointMismatches e{name, {}, {}, {}};
    Differences seen;
    for (const Mode m : oracle::all_modes) {
      const auto mi = static_cast<std::size_t>(m);
      if (m != Mode::nearest && !directions[mi]) continue;
      e.compared[mi] = xs.size();
      std::vector<float> ys(xs.size());
      run_under(m, run, xs, ys);
      for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::uint32_t got = std::bit_cast<std::uint32_t>(ys[i]);
        const std::uint32_t want = std::bit_cast<std::uint32_t>(oracle::mpfr_cosdf(xs[i], m));
        if (cosdf_same_result(got, want)) continue;
        ++e.mismatches[mi];
        seen.insert({i / 2, mi});
        if (check.examples.size() < kept_examples)
          check.examples.push_back(
              {std::bit_cast<std::uint64_t>(xs[i]), name, std::string(oracle::name(m)), got, want});
      }
    }
    if (!seen.empty())
      for (const auto& [wrong, differences] : known)
        if (differences == seen) e.consistent_with.push_back(wrong);
    check.entry_points.push_back(std::move(e));
  }
  return check;
}

} // namespace cosdf::report
