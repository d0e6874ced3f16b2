#include "scripts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "domain.h"
#include "mpfr_number.h"
#include "stated_accuracy.h"
#include "text_format.h"

namespace cosdf::proof {
namespace {

// With no precision given, %a prints as many hexadecimal digits as the value needs, so the provers
// read exactly d and no decimal rounding comes in.
std::string hex_float(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", d);
  return buf;
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read the template " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces every @NAME@ of the template by its value.
std::string fill(const std::string& text, const std::map<std::string, std::string>& values,
                 const std::string& template_name) {
  // Only capitals, digits and underscores form a name, so other text between @ signs stays as it
  // is. The regex is static and is compiled once for all templates.
  static const std::regex placeholder("@([A-Z0-9_]+)@");
  std::string out;
  auto last = text.cbegin();
  // Copies the text between matches and puts the value in place of each match. Inserted values are
  // not scanned again, so a placeholder inside a value would stay unexpanded.
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
    const auto found = values.find((*it)[1]);
    // A name without an entry stops the run, so no script keeps an unfilled placeholder. The
    // reverse is not checked: an entry the template never names is ignored.
    if (found == values.end()) throw std::runtime_error(template_name + ": unknown placeholder " + it->str());
    out.append(last, (*it)[0].first);
    out += found->second;
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

// b written with ten significant digits, rounded upward (MPFR's conversion
// is correctly rounded): Gappa and Coq read the hypothesis in decimal, and it
// must not fall below the bound it stands for.
std::string decimal_above(double b) {
  // Written as a negation so that NaN is rejected too.
  if (!(b > 0)) throw std::invalid_argument("the chain's bound must be positive");
  // 53 bits hold any binary64 value, so the conversion to decimal is the only step that rounds.
  const oracle::MpfrNumber v(53, b);
  mpfr_exp_t exponent = 0;
  // MPFR returns the digits without a point, meaning 0.d1d2... times 10^exponent; putting the
  // point after the first digit therefore lowers the exponent by one. The double nearest 0.1 lies
  // slightly above 0.1, so it gives the digits 1000000001 with exponent 0, written 1.000000001e-1.
  char* digits = mpfr_get_str(nullptr, &exponent, 10, 10, v.get(), MPFR_RNDU);
  const std::string d = digits;
  mpfr_free_str(digits);
  return d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(exponent - 1);
}

// Tells the results of operations from the inputs x, 1 and the coefficients. Only the former have
// an exact twin with the prefix M in the Gappa text.
bool is_step(const std::string& operand, const std::vector<Operation>& ops) {
  for (const auto& o : ops)
    if (o.dst == operand) return true;
  return false;
}

// Gappa definitions of the program: rounded ("x2 = rnd(x * x);") and exact
// ("Mx2 = x * x;"), where the exact one refers to the exact operands.
std::string gappa_program(const std::vector<Operation>& ops, bool exact) {
  std::string out;
  for (const auto& o : ops) {
    const auto operand = [&](const std::string& s) { return exact && is_step(s, ops) ? "M" + s : s; };
    const std::string expr = operand(o.a) + " " + o.op + " " + operand(o.b);
    out += exact ? "M" + o.dst + " = " + expr + ";\n" : o.dst + " = rnd(" + expr + ");\n";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// Where a generated script comes from, for its first line.
// What a generated script comes from: its template, the coefficients, the
// evaluation order, and what else fills it (also, if any).
std::string origin(const Variant& v, const std::string& template_name, const std::string& also = "") {
  const bool oracle = v.coefficients.bits == oracle_coefficients().bits;
  return "Generated from proof/" + template_name + ", " +
         (oracle ? "the coefficients of oracle/coefficients.h" : "coefficients given on the command line") +
         (also.empty() ? " and " : ", ") + "the evaluation order of tools/proof/evaluation.cpp (" +
         v.describe() + ")" + (also.empty() ? "" : " and " + also) +
         " by the run that proves it; every run writes it anew, so an edit here proves nothing.";
}

// Coq's proof of a conjunction of the named lemmas, a /\ (b /\ c):
// conj a (conj b c).
std::string conjunction_proof(const std::vector<std::string>& names) {
  std::string term = names.back();
  for (std::size_t i = names.size() - 1; i-- > 0;)
    term = std::string("(conj ").append(names[i]).append(" ").append(term).append(")");
  return term;
}

// d as the Flocq float m * 2^e with m odd, as Gappa's Coq proofs write a
// binary64 constant (Float2 m e), so that the two are convertible.
std::string coq_float(double d) {
  int e = 0;
  const double f = std::frexp(d, &e);
  // frexp gives |f| in [1/2, 1), so f * 2^53 is an integer and the cast loses nothing. For d =
  // 0.5, m is 2^52 and e becomes -53; 52 halvings then leave m = 1 and e = -1.
  auto m = static_cast<long long>(std::ldexp(f, 53));
  e -= 53;
  // Zero has no odd m, and the loop below would never end on it.
  if (m == 0) return "0";
  while (m % 2 == 0) {
    m /= 2;
    ++e;
  }
  // Both numbers are in parentheses because either may be negative, and Coq would otherwise not
  // read the minus sign as part of an argument.
  return "F2R (Float radix2 (" + std::to_string(m) + ") (" + std::to_string(e) + "))";
}

// The program as a Coq let-chain: exact ("let x2 := x * x in") for P, or
// each operation rounded by rnd64 for the kernel's sum; its value is the
// last operation's.
std::string coq_program(const std::vector<Operation>& ops, bool exact) {
  std::string out;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Operation& o = ops[i];
    const std::string expr = o.a + " " + o.op + " " + o.b;
    const std::string value = exact ? expr : "rnd64 (" + expr + ")";
    // The last operation gets no let: its value is the body of the definition, and the full stop
    // ends the Coq sentence.
    out += "  " + (i + 1 < ops.size() ? "let " + o.dst + " := " + value + " in\n" : value + ".");
  }
  return out;
}

std::string gappa_direction(oracle::Mode m) {
  switch (m) {
  case oracle::Mode::nearest: return "ne";
  case oracle::Mode::upward: return "up";
  case oracle::Mode::downward: return "dn";
  case oracle::Mode::towardzero: return "zr";
  }
  return "ne";
}

} // namespace

std::string gappa_script(oracle::Mode m) { return "rounding-" + std::string(oracle::name(m)) + ".g"; }

std::vector<Script> generate_scripts(const Variant& v, const std::filesystem::path& template_dir,
                                     double chain_bound) {
  // This one map serves all the templates below. Entries such as ORIGIN, MODE and GOAL are
  // overwritten between calls of fill, so each must be set before the script that uses it is
  // filled.
  std::map<std::string, std::string> values{{"DOMAIN", hex_float(quarter_pi)},
                                            {"BOUND", polynomial_bound(chain_bound).text}};
  for (int p = 2; p <= 8; p += 2) values["K" + std::to_string(p)] = hex_float(v.coefficients.k(p));

  std::vector<Script> scripts;
  // The arguments beyond the domain at which the error is stated.
  std::string beyond;
  for (const auto& b : stated::polynomial_error_beyond)
    beyond += (beyond.empty() ? "" : ", ") + hex_float(b.x);
  values["BEYOND"] = beyond;
  values["ORIGIN"] = origin(v, "polynomial.sollya.in");
  scripts.push_back(
      {sollya_script, fill(read(template_dir / "polynomial.sollya.in"), values, "polynomial.sollya.in")});

  values["ORIGIN"] = origin(v, "chain.v.in");
  scripts.push_back({chain_coq_script, fill(read(template_dir / "chain.v.in"), values, "chain.v.in")});

  // Read once and filled several times: once per rounding direction, then once more for the chain.
  const std::string gappa = read(template_dir / "rounding.gappa.in");
  values["ORIGIN"] = origin(v, "rounding.gappa.in");
  values["ROUNDED"] = gappa_program(program(v.order), false);
  values["EXACT"] = gappa_program(program(v.order), true);
  // The rounded sum against the exact one, that is, the rounding error alone, without the
  // polynomial's error.
  values["GOAL"] = "sum - Msum";
  // Both need entries before the loop, because fill throws on a placeholder the map lacks; the
  // chain script replaces them below.
  values["HYPOTHESIS"] = values["HYPOTHESIS_TEXT"] = "";
  for (const oracle::Mode m : oracle::all_modes) {
    values["MODE"] = std::string(oracle::name(m));
    values["ROUNDING"] = gappa_direction(m);
    scripts.push_back({gappa_script(m), fill(gappa, values, "rounding.gappa.in")});
  }
  // The loop leaves the last direction in MODE and ROUNDING, so both are set back to nearest for
  // the chain.
  values["MODE"] = "nearest";
  values["ROUNDING"] = "ne";
  // The goal now measures the sum against a real c. The hypothesis bounds Msum - c, so Gappa can
  // add that bound to the rounding error.
  values["GOAL"] = "sum - c";
  values["HYPOTHESIS"] = " /\\ Msum - c in [-" + values["BOUND"] + ", " + values["BOUND"] + "]";
  values["HYPOTHESIS_TEXT"] =
      ",\n# given a real c within " + values["BOUND"] + " of P(x) (for the Coq check, c = cos x)";
  scripts.push_back({chain_gappa_script, fill(gappa, values, "rounding.gappa.in")});
  return scripts;
}

void write_scripts(const std::vector<Script>& scripts, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const auto& s : scripts) {
    std::ofstream out(dir / s.file_name);
    out << s.text;
    // A stream that failed to open also fails the insertion, so this check covers both cases.
    // Scripts written earlier stay in dir.
    if (!out) throw std::runtime_error("cannot write " + (dir / s.file_name).string());
  }
}

namespace {

// Flocq's names of the rounding directions.
std::string coq_mode(oracle::Mode m) {
  switch (m) {
  case oracle::Mode::nearest: return "mode_NE";
  case oracle::Mode::upward: return "mode_UP";
  case oracle::Mode::downward: return "mode_DN";
  case oracle::Mode::towardzero: return "mode_ZR";
  }
  throw std::logic_error("no such rounding direction");
}

// The program as nested lets of Flocq's binary64 operations in direction m
// (plus and mult name them: "b64_plus m", or "fplus e m" flushed), ending
// in the sum.  The operands are checked as the threshold proofs'
// interpreter checks them: Coq would read an unknown name as a global one.
std::string flocq_program(const std::vector<Operation>& ops, const std::string& plus = "b64_plus m",
                          const std::string& mult = "b64_mult m") {
  std::string out;
  std::vector<std::string> defined{"x"};
  const auto operand = [&](const std::string& s) {
    if (s == "1") return std::string("one");
    if (s == "K2" || s == "K4" || s == "K6" || s == "K8") return s;
    for (const auto& d : defined)
      if (d == s) return s;
    throw std::logic_error("operand before its operation: " + s);
  };
  for (const auto& o : ops) {
    const std::string a = operand(o.a), b = operand(o.b);
    out.append("  let ").append(o.dst).append(" := ").append(o.op == '+' ? plus : mult).append(" ");
    out.append(a).append(" ").append(b).append(" in\n");
    defined.push_back(o.dst);
  }
  if (ops.empty() || ops.back().dst != "sum") throw std::logic_error("the program does not end in the sum");
  return out + "  sum";
}

// The program after x2 = x * x for the interval checker: each operation's
// operands by their places in the list x2, one, K2, K4, K6, K8, then the
// results in order, one operation a line with its name.
std::string coq_steps(const std::vector<Operation>& ops) {
  if (ops.empty() || ops[0].dst != "x2" || ops[0].op != '*' || ops[0].a != "x" || ops[0].b != "x")
    throw std::logic_error("the program does not start with x2 = x * x");
  std::vector<std::string> places{"x2", "1", "K2", "K4", "K6", "K8"};
  const auto place = [&](const std::string& s) {
    for (std::size_t i = 0; i < places.size(); ++i)
      if (places[i] == s) return std::to_string(i);
    throw std::logic_error("operand before its operation, or x after x2 = x * x: " + s);
  };
  std::string out;
  for (std::size_t i = 1; i < ops.size(); ++i) {
    const Operation& o = ops[i];
    out.append("  ").append(o.op == '+' ? "Add " : "Mul ").append(place(o.a)).append(" ").append(place(o.b));
    out.append(" :: (* ").append(std::to_string(places.size())).append(": ").append(o.dst).append(" = ");
    out.append(o.a).append(" ").append(1, o.op).append(" ").append(o.b).append(" *)\n");
    places.push_back(o.dst);
  }
  return out + "  nil";
}

constexpr std::uint32_t nan_claim = 0x7FC00000; // as in the claims: any NaN

// What a claim states of the result r: its bits, or a NaN, the numbers as
// the file writes them (hexadecimal) or as Check prints them.
std::string coq_result(const Claim& c, const std::string& r, bool printed) {
  if (c.want == nan_claim) return "is_nan 24 128 " + r + " = true";
  return "bits_of_b32 " + r + " = " + (printed ? std::to_string(c.want) : tools::hex32(c.want)) + "%Z";
}

std::string coq_bits(std::uint64_t x, bool printed) { return printed ? std::to_string(x) : tools::hex64(x); }

// A claim at the argument of bits x.
std::string coq_claim(const Claim& c, std::uint64_t x, bool printed) {
  return coq_result(c, "(cosdf " + coq_mode(c.mode) + " (b64_of_bits " + coq_bits(x, printed) + "))",
                    printed);
}

// A claim about every binary64 x with |x| from the value of x_first to that
// of x_last; result is the binary32 result's term, "(cosdf mode_NE x)".
std::string coq_range_claim(const Claim& c, bool printed, const std::string& result) {
  return "forall x : binary64, is_finite 53 1024 x = true -> (B2R 53 1024 (b64_of_bits " +
         coq_bits(c.x_first, printed) + ") <= Rabs (B2R 53 1024 x) <= B2R 53 1024 (b64_of_bits " +
         coq_bits(c.x_last, printed) + "))%R -> " + coq_result(c, result, printed);
}

std::string cosdf_term(const Claim& c) { return "(cosdf " + coq_mode(c.mode) + " x)"; }

std::string want_text(const Claim& c) { return c.want == nan_claim ? "NaN" : tools::hex32(c.want); }

std::string coq_lemma(const std::string& name, const Claim& c, std::uint64_t x) {
  return "(* " + c.arguments + ", " + std::string(oracle::name(c.mode)) + ": " + want_text(c) +
         ", at x = " + tools::hex64(x) + " *)\nLemma " + name + " : " + coq_claim(c, x, false) +
         ".\nProof. by_computation. Qed.\n\n";
}

// A lemma about every x of the range, proved by the tactic (by_intervals,
// by_flushed_intervals with its environment) from the range and the claim.
std::string coq_range_lemma(const std::string& name, const Claim& c, const std::string& result,
                            const std::string& tactic, const std::string& where) {
  const std::string want = c.want == nan_claim ? "Result_NaN" : "(Result_bits " + tools::hex32(c.want) + ")";
  return "(* " + c.arguments + ", " + std::string(oracle::name(c.mode)) + ": " + want_text(c) + where +
         ", every x of the range *)\nLemma " + name + " : " + coq_range_claim(c, false, result) +
         ".\nProof. " + tactic + " " + coq_mode(c.mode) + " " + tools::hex64(c.x_first) + "%Z " +
         tools::hex64(c.x_last) + "%Z " + want + ". Qed.\n\n";
}

std::vector<std::string> lemma_names(const std::vector<ThresholdLemma>& lemmas) {
  std::vector<std::string> names;
  names.reserve(lemmas.size());
  for (const auto& l : lemmas) names.push_back(l.name);
  return names;
}

} // namespace

CoqThresholds threshold_script(const Variant& v, const std::filesystem::path& template_dir) {
  std::vector<Claim> claims = stated_thresholds();
  for (const auto& c : directed_thresholds()) claims.push_back(c);
  return threshold_script(v, template_dir, claims);
}

CoqThresholds threshold_script(const Variant& v, const std::filesystem::path& template_dir,
                               const std::vector<Claim>& claim_list) {
  CoqThresholds t;
  std::string claims, statement, printed;
  int index = 0;
  for (const auto& c : claim_list) {
    if (!checked_by_coq(c)) continue;
    const std::string name = "threshold_" + std::to_string(++index);
    if (c.x_first != c.x_last) {
      const char* sep = statement.empty() ? "" : " /\\ ";
      claims += coq_range_lemma(name, c, cosdf_term(c), "by_intervals", "");
      statement.append(sep).append("(" + coq_range_claim(c, false, cosdf_term(c)) + ")");
      printed.append(sep).append("(" + coq_range_claim(c, true, cosdf_term(c)) + ")");
      t.lemmas.push_back({name, c, true, c.x_first, ""});
      continue;
    }
    for (const bool negated : {false, true}) {
      const std::uint64_t x = c.x_first | (negated ? std::uint64_t{1} << 63 : 0);
      const std::string lemma = name + (negated ? "_negated" : "");
      const char* sep = statement.empty() ? "" : " /\\ ";
      claims += coq_lemma(lemma, c, x);
      statement.append(sep).append(coq_claim(c, x, false));
      printed.append(sep).append(coq_claim(c, x, true));
      t.lemmas.push_back({lemma, c, false, x, ""});
    }
  }
  if (t.lemmas.empty()) throw std::logic_error("no threshold claim that Coq can state");
  std::map<std::string, std::string> values;
  values["ORIGIN"] = origin(v, "thresholds.v.in", "the claims of tools/proof/thresholds.cpp");
  std::string coefficients;
  for (int p = 2; p <= 8; p += 2)
    coefficients += (coefficients.empty() ? "" : "\n") + std::string("Definition K") + std::to_string(p) +
                    " : binary64 := b64_of_bits " +
                    tools::hex64(v.coefficients.bits[static_cast<std::size_t>(p / 2 - 1)]) + ".";
  values["COEFFICIENTS"] = coefficients;
  values["PROGRAM"] = flocq_program(program(v.order));
  values["STEPS"] = coq_steps(program(v.order));
  claims.erase(claims.size() - 2); // the blank line after the last lemma
  values["CLAIMS"] = claims;
  values["STATEMENT"] = statement;
  values["PROOF"] = conjunction_proof(lemma_names(t.lemmas));
  t.script = {thresholds_coq_script, fill(read(template_dir / "thresholds.v.in"), values, "thresholds.v.in")};
  t.statement = "conversion_rounds /\\ " + printed;
  return t;
}

std::string coq_environment(const Environment& e) {
  if (!e.flush_results) return e.zero_operands ? "DAZ" : "IEEE";
  return std::string(e.zero_operands ? "FTZ_DAZ" : "FTZ") +
         (e.tininess == Tininess::after_rounding ? "_after_rounding" : "_before_rounding");
}

CoqThresholds flushing_script(const Variant& v, const std::filesystem::path& template_dir) {
  CoqThresholds t;
  std::string claims, statement, printed;
  for (const auto& f : flushed_result_claims()) {
    const Claim& c = f.claim;
    if (c.x_first > c.x_last || c.x_last >= 0x7FF0000000000000)
      throw std::logic_error("a flushed claim over a range that is not of finite nonnegative ends: " +
                             c.arguments);
    for (const auto& e : f.in.environments) {
      const std::string name = "flushing_" + std::to_string(t.lemmas.size() + 1);
      const std::string env = coq_environment(e);
      const std::string result = "(cosdf_in " + env + " " + coq_mode(c.mode) + " x)";
      claims += coq_range_lemma(name, c, result, "by_flushed_intervals " + env, ", " + e.describe());
      const char* sep = statement.empty() ? "" : " /\\ ";
      statement.append(sep).append("(" + coq_range_claim(c, false, result) + ")");
      printed.append(sep).append("(" + coq_range_claim(c, true, result) + ")");
      t.lemmas.push_back({name, c, true, c.x_first, e.describe()});
    }
  }
  if (t.lemmas.empty()) throw std::logic_error("no flushed result claim");
  std::map<std::string, std::string> values;
  values["ORIGIN"] = origin(v, "flushing.v.in", "the claims of tools/proof/flushing.cpp");
  values["PROGRAM"] = flocq_program(program(v.order), "fplus e m", "fmult e m");
  claims.erase(claims.size() - 2);
  values["CLAIMS"] = claims;
  values["STATEMENT"] = statement;
  values["PROOF"] = conjunction_proof(lemma_names(t.lemmas));
  t.script = {flushing_coq_script, fill(read(template_dir / "flushing.v.in"), values, "flushing.v.in")};
  t.statement =
      "conversion_rounds /\\ (forall (m : mode) (x : binary64), cosdf_in IEEE m x = cosdf m x) /\\ " +
      printed;
  return t;
}

PolynomialBound polynomial_bound(double supnorm) {
  // The value is read back from the decimal, not taken from supnorm, so that the figures rest on
  // the number the provers see. Both steps round upward, hence supnorm <= text <= value.
  PolynomialBound b{decimal_above(supnorm), 0};
  oracle::MpfrNumber v(53);
  if (mpfr_set_str(v.get(), b.text.c_str(), 10, MPFR_RNDU) != 0)
    throw std::logic_error("cannot read back " + b.text);
  b.value = mpfr_get_d(v.get(), MPFR_RNDU);
  return b;
}

std::string decimal_up(double v, int decimals) {
  const oracle::MpfrNumber x(53, v);
  char buf[64];
  // In MPFR's format, R announces an MPFR number and U rounds upward. The double nearest 0.1 with
  // three decimals gives 0.101, while 0.5 is exact and gives 0.500.
  mpfr_snprintf(buf, sizeof buf, "%.*RUf", decimals, x.get());
  return buf;
}

std::vector<Script> generate_coq_scripts(const Variant& v, const std::filesystem::path& template_dir,
                                         const CoqFigures& f) {
  std::map<std::string, std::string> values{{"DOMAIN", hex_float(quarter_pi)}, {"BOUND", f.bound}};
  std::string coefficients;
  for (int p = 2; p <= 8; p += 2) {
    const double k = v.coefficients.k(p);
    coefficients +=
        "Definition K" + std::to_string(p) + " : R := " + coq_float(k) + ". (* " + hex_float(k) + " *)\n";
  }
  coefficients.pop_back();
  values["COEFFICIENTS"] = coefficients;
  values["EXACT"] = coq_program(program(v.order), true);
  values["ROUNDED"] = coq_program(program(v.order), false);
  values["RESULT_ULP"] = f.result_ulp;
  values["MIDPOINT_ULP"] = f.midpoint_ulp;
  for (const oracle::Mode m : oracle::all_modes) {
    std::string mode(oracle::name(m));
    for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    values["SUM_" + mode] = hex_float(f.sum_error[m]);
    if (m != oracle::Mode::nearest) values[mode + "_ULP"] = f.boundary_ulp[m];
  }
  std::vector<Script> scripts;
  for (const std::string& name : {model_coq_script, polynomial_coq_script, result_coq_script}) {
    const std::string template_name = name + ".in";
    values["ORIGIN"] = origin(v, template_name);
    scripts.push_back({name, fill(read(template_dir / template_name), values, template_name)});
  }
  return scripts;
}

} // namespace cosdf::proof

namespace cosdf::proof {
namespace {

// d as Coq prints a real literal: hexadecimal with the scope key %xR, its
// exponent left out when it is 0, a negative one in parentheses; 0, 1 and -1
// as integers, which is what Coq reads 0x0p0 and 0x1p0 as.  The file
// writes every literal so, and Check then prints the theorem as written.
std::string coq_real(double d) {
  if (d == 0 || std::fabs(d) == 1) return d < 0 ? "-1" : d == 0 ? "0" : "1";
  if (!std::isnormal(d)) throw std::invalid_argument("no Coq literal for " + hex_float(d));
  std::string s = hex_float(std::fabs(d)); // 0x1.8p+0, as printf's %a writes it
  if (const std::size_t plus = s.find("p+"); plus != std::string::npos) s.erase(plus + 1, 1);
  if (s.size() > 2 && s.compare(s.size() - 2, 2, "p0") == 0) s.erase(s.size() - 2);
  return d < 0 ? "(-" + s + ")%xR" : s + "%xR";
}

// The parts one after the other, for the generated Coq text.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out.append(p);
  return out;
}

// "e' x < 0" or "0 < e' x": the strict sign of f at x.
std::string strict_sign(const std::string& f, const std::string& x, bool positive) {
  return positive ? cat({"0 < ", f, " ", x}) : cat({f, " ", x, " < 0"});
}

std::string conjunction(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const auto& p : parts) out.append(out.empty() ? "" : separator).append(p);
  return out;
}

} // namespace

CoqExtrema extrema_script(const Variant& v, const std::filesystem::path& template_dir,
                          const PolynomialCertificate& p) {
  const std::vector<Enclosure64>& c = p.critical;
  if (c.empty()) throw std::runtime_error("Sollya isolated no zero of e'");
  if (!p.undecided.empty()) throw std::runtime_error("Sollya left part of the domain undecided");
  // e''(0) = -1 - 2 K2: 2 K2 is exact and the sum's sign is its rounded
  // value's.  e' has that sign on (0, the first zero), and alternates.
  const double e2_0 = -1 - 2 * v.coefficients.k(2);
  if (e2_0 == 0) throw std::runtime_error("e''(0) = -1 - 2 K2 is zero");
  const bool first_positive = e2_0 > 0;
  const std::size_t n = c.size();
  // The parts: [0, r_0]; around zero i (1..n), [l_i, r_i], a quarter of the
  // way to the neighbouring isolating intervals' middles (0 and dmax at the
  // ends), where e'' is far from zero; and the gaps between.  Only hints:
  // Coq checks that they order the isolating intervals (lra) and the signs
  // on every part.
  std::vector<double> middle{0};
  for (const auto& i : c) middle.push_back((i.lo + i.hi) / 2);
  middle.push_back(quarter_pi);
  std::vector<double> l(n + 2), r(n + 1);
  r[0] = middle[1] / 4;
  for (std::size_t i = 1; i <= n; ++i) {
    l[i] = middle[i] - (middle[i] - middle[i - 1]) / 4;
    r[i] = middle[i] + (middle[i + 1] - middle[i]) / 4;
  }
  l[n + 1] = quarter_pi;
  const std::string dmax = coq_real(quarter_pi);
  // The sign of e' on gap j (from r_j to l_{j+1}); around zero j + 1, e''
  // has the sign of gap j + 1.
  const auto gap_positive = [&](std::size_t j) { return first_positive == (j % 2 == 0); };

  std::string lemmas, locate;
  const auto lemma = [&](const std::string& name, const std::string& statement, const std::string& proof) {
    lemmas.append(cat({"Lemma ", name, " : ", statement, ".\nProof. ", proof, " Qed.\n\n"}));
  };
  const auto on = [](const std::string& lo, const std::string& hi, const std::string& claim) {
    return cat({"forall x, ", lo, " <= x <= ", hi, " -> ", claim});
  };
  // In the proof that e' vanishes only at the zeros: x up to bound, where e'
  // has a strict sign, or beyond it.
  const auto excluded = [&](const std::string& bound, const std::string& sign_lemma) {
    locate.append(cat({"  destruct (Rle_lt_dec x ", bound, "). { exfalso. pose proof (", sign_lemma,
                       " x ltac:(lra)). lra. }\n"}));
  };
  const std::string r0 = coq_real(r[0]);
  lemma("e''_near_0", on("0", r0, strict_sign("e''", "x", first_positive)), "intros x Hx. sign x.");
  lemma("e'_near_0", cat({"forall x, 0 < x <= ", r0, " -> ", strict_sign("e'", "x", first_positive)}),
        cat({"exact (", first_positive ? "start_rising" : "start_falling", " _ e''_near_0)."}));
  excluded(r0, "e'_near_0");
  std::vector<std::string> zeros, witnesses, disjunction;
  std::string exists_proof;
  for (std::size_t j = 0; j <= n; ++j) {
    const std::string gap = "e'_gap_" + std::to_string(j);
    lemma(gap, on(coq_real(r[j]), coq_real(l[j + 1]), strict_sign("e'", "x", gap_positive(j))),
          "intros x Hx. sign x.");
    if (j == n) {
      locate.append(cat({"  exfalso. pose proof (", gap, " x ltac:(lra)). lra."}));
      break;
    }
    excluded(coq_real(l[j + 1]), gap);
    const std::string k = std::to_string(j + 1), z = "z" + k;
    const std::string a = coq_real(c[j].lo), b = coq_real(c[j].hi), li = coq_real(l[j + 1]),
                      ri = coq_real(r[j + 1]);
    const bool rising = !gap_positive(j);
    lemma("e''_around_" + k, on(li, ri, strict_sign("e''", "x", rising)), "intros x Hx. sign x.");
    lemma("e'_at_a_" + k, strict_sign("e'", a, !rising), "value.");
    lemma("e'_at_b_" + k, strict_sign("e'", b, rising), "value.");
    lemma("zero_" + k,
          cat({"exists z, ", a, " < z < ", b, " /\\ e' z = 0 /\\ forall y, ", li, " <= y <= ", ri,
               " -> e' y = 0 -> y = z"}),
          cat({"apply (", rising ? "one_zero_rising " : "one_zero_falling ", li, " ", ri, " ", a, " ", b,
               "); [lra | lra | lra | exact e'_at_a_", k, " | exact e'_at_b_", k, " | exact e''_around_", k,
               "]."}));
    zeros.push_back(cat({"(", a, " < ", z, " < ", b, " /\\ e' ", z, " = 0)"}));
    exists_proof.append(cat({"  destruct zero_", k, " as [", z, " [H", k, " [E", k, " U", k, "]]].\n"}));
    witnesses.push_back(z);
    disjunction.push_back("x = " + z);
    locate.append(
        cat({"  destruct (Rle_lt_dec x ", ri, "). { pose proof (U", k, " x ltac:(lra) Ex). tauto. }\n"}));
  }
  zeros.push_back(
      cat({"(forall x : R, 0 < x <= ", dmax, " -> e' x = 0 -> ", conjunction(disjunction, " \\/ "), ")"}));
  const std::string critical =
      cat({"exists ", conjunction(witnesses, " "), " : R, ", conjunction(zeros, " /\\ ")});
  std::string proof = exists_proof + "  exists " + conjunction(witnesses, ", ") + ".\n";
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    proof.append(cat({"  split; [exact (conj H", k, " E", k, ")|].\n"}));
  }
  proof.append("  intros x Hx Ex.\n").append(locate);
  lemmas += "(* Exactly one zero of e' in each isolating interval: the parts cover\n"
            "   (0, dmax], and e' vanishes only on the parts around them. *)\n";
  lemmas.append(cat({"Lemma critical_points : ", critical, ".\nProof.\n", proof, "\nQed.\n\n"}));

  std::vector<std::string> statement{"(forall x : R, is_derive (fun t : R => cos t - P t) x (e' x))",
                                     "(" + critical + ")"};
  std::vector<std::string> names{"e'_derive", "critical_points"};
  std::size_t index = 0;
  for (const auto* points : {&p.extrema, &p.values}) {
    for (const Point& pt : *points) {
      const std::string name = "value_" + std::to_string(++index), x = coq_real(pt.x);
      const std::string s = cat({coq_real(pt.e.lo), " <= cos ", x, " - P ", x, " <= ", coq_real(pt.e.hi)});
      lemma(name, s, "value.");
      statement.push_back(s);
      names.push_back(name);
    }
  }
  lemmas.erase(lemmas.size() - 2); // the blank line after the last lemma
  const std::string term = conjunction_proof(names);

  std::map<std::string, std::string> values;
  values["ORIGIN"] = origin(v, "polynomial_extrema.v.in", "Sollya's certificate (polynomial.sollya)");
  values["LEMMAS"] = lemmas;
  values["STATEMENT"] = conjunction(statement, " /\\ ");
  values["PROOF"] = "  exact " + term + ".";
  return {{extrema_coq_script,
           fill(read(template_dir / "polynomial_extrema.v.in"), values, "polynomial_extrema.v.in")},
          values["STATEMENT"]};
}

} // namespace cosdf::proof
