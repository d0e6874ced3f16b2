// The four IEEE 754 rounding directions, named once for the oracle, the
// tests and the tools, with their <cfenv> spellings (the MPFR ones are in
// mpfr_rounding.h, so that code without MPFR can include this header).
#ifndef COSDF_ORACLE_ROUNDING_H
#define COSDF_ORACLE_ROUNDING_H

#include <array>
#include <cfenv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cosdf::oracle {

enum class Mode { nearest, upward, downward, towardzero };

inline constexpr std::array<Mode, 4> all_modes{Mode::nearest, Mode::upward, Mode::downward, Mode::towardzero};
inline constexpr std::array<Mode, 3> directed_modes{Mode::upward, Mode::downward, Mode::towardzero};

// One value per direction, indexed by the direction itself (counts,
// digests, whether a direction is checked), so that no code turns a mode
// into an index or back.  Its values are in all_modes order, the order of
// the data files and of the conformance checker's C arrays.
template <class T> struct PerMode {
  std::array<T, 4> values{};

  constexpr T& operator[](Mode m) { return values[static_cast<std::size_t>(m)]; }
  constexpr const T& operator[](Mode m) const { return values[static_cast<std::size_t>(m)]; }
  friend constexpr bool operator==(const PerMode&, const PerMode&) = default;
};

constexpr std::string_view name(Mode m) {
  switch (m) {
  case Mode::nearest: return "nearest";
  case Mode::upward: return "upward";
  case Mode::downward: return "downward";
  case Mode::towardzero: return "towardzero";
  }
  return "?";
}

constexpr int fenv_constant(Mode m) {
  switch (m) {
  case Mode::nearest: return FE_TONEAREST;
  case Mode::upward: return FE_UPWARD;
  case Mode::downward: return FE_DOWNWARD;
  case Mode::towardzero: return FE_TOWARDZERO;
  }
  return FE_TONEAREST;
}

constexpr std::optional<Mode> parse_mode(std::string_view s) {
  for (Mode m : all_modes)
    if (s == name(m)) return m;
  return std::nullopt;
}

// Sets the rounding direction for the lifetime of the object and restores
// the previous one.  ok() is false if the processor refused the direction.
class ScopedRounding {
public:
  explicit ScopedRounding(Mode m) : saved_(std::fegetround()), ok_(std::fesetround(fenv_constant(m)) == 0) {}
  ~ScopedRounding() { std::fesetround(saved_); }
  ScopedRounding(const ScopedRounding&) = delete;
  ScopedRounding& operator=(const ScopedRounding&) = delete;
  bool ok() const { return ok_; }

private:
  int saved_;
  bool ok_;
};

} // namespace cosdf::oracle

#endif
