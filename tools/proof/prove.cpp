// cosdf-prove: runs the report's proofs on their own, for the kernel's
// variant or a faulty one (which they must reject): checks that the variant
// is the kernel's model (its coefficients in math/__cosdf.cpp, its bits on
// the discriminating arguments), generates the scripts into a work folder,
// runs Sollya, Gappa and the threshold proofs, and prints the proved
// figures.  With --coq it also has Coq check Gappa's proofs in every mode,
// the round-to-nearest chain (CoqInterval for the polynomial), the theorem
// about the binary32 result in every mode that rests on them, the
// thresholds (Flocq's arithmetic: by computation at a single argument, by a
// verified interval checker over a range), and Sollya's count of the
// polynomial's extrema and its values of the polynomial's error
// (Coquelicot and CoqInterval).
//
// Exit status: 0 when every proof holds, 1 otherwise, 2 for bad options.

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "certify.h"
#include "math_internal.h"
#include "results.h"
#include "scripts.h"
#include "text_format.h"
#include "tool_main.h"
#include "variant_options.h"

namespace {

// The assumptions a proof of the chain may rest on: the classical axioms of
// Coq's real numbers, and the specifications of the primitive 63-bit
// integers (Uint63, PrimInt63) that CoqInterval computes with.  Anything
// else, such as a lemma closed with Admitted or an Axiom of the script's own,
// is a gap in the proof that coqc accepts with exit status 0.
bool expected_assumption(const std::string& name) {
  static const std::set<std::string> axioms{"ClassicalDedekindReals.sig_forall_dec",
                                            "ClassicalDedekindReals.sig_not_dec", "Classical_Prop.classic",
                                            "FunctionalExtensionality.functional_extensionality_dep"};
  return axioms.count(name) || name.rfind("Uint63.", 0) == 0 || name.rfind("PrimInt63.", 0) == 0;
}

// What coqc printed for "Print Assumptions": either nothing assumed, or a
// list after "Axioms:", one name at the start of a line and its type
// indented below.  Returns the unexpected assumptions, or why the output is
// not such a list.
std::string unexpected_assumptions(const std::string& output) {
  const std::size_t list = output.find("\nAxioms:\n");
  if (list == std::string::npos)
    return output.find("Closed under the global context") == std::string::npos ? "no list of assumptions"
                                                                               : "";
  std::istringstream lines(output.substr(list + 9));
  std::string line, unexpected;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == ' ') continue;
    const std::string name = line.substr(0, line.find(' '));
    if (!expected_assumption(name)) unexpected += (unexpected.empty() ? "" : ", ") + name;
  }
  return unexpected;
}

// Has coqc check a proof file that ends by stating its theorem: coqc's exit
// status says only that the file was accepted, so the file then prints the
// theorem (which must be there with the statement that statement begins,
// and name each of the figures) and its assumptions (which must be only the
// expected axioms).  work is on the load path, for the libraries and proofs
// a file requires.  Returns what failed, with coqc's output after a line
// break.
std::string coq_check(const std::filesystem::path& proof, const std::filesystem::path& work,
                      const std::string& theorem, const std::string& statement,
                      const std::vector<std::string>& figures = {}) {
  {
    std::ofstream out(proof, std::ios::app);
    out << "\nCheck " << theorem << ".\nPrint Assumptions " << theorem << ".\n";
    if (!out) return "cannot write " + proof.string();
  }
  const cosdf::proof::ProgramRun c =
      cosdf::proof::run_program(COSDF_COQC, {"-q", "-Q", work.string(), "", proof.string()});
  std::string failure;
  if (c.status != 0)
    failure = "Coq rejects " + proof.filename().string();
  else if (c.output.rfind(theorem + "\n     : " + statement, 0) != 0)
    failure = "Coq does not state " + theorem + " as " + statement;
  else if (const std::string u = unexpected_assumptions(c.output); !u.empty())
    failure = "Coq's proof of " + theorem + " assumes " + u;
  const std::string stated = c.output.substr(0, c.output.find("\nAxioms:\n"));
  for (const auto& f : figures)
    if (failure.empty() && stated.find(f) == std::string::npos)
      failure.append("Coq's statement of ").append(theorem).append(" does not name ").append(f);
  if (!failure.empty()) failure += "\n" + c.output;
  return failure;
}

// Has coqc compile a file that states no theorem of its own (definitions
// that the proofs after it use); returns what failed.
std::string coq_compile(const std::filesystem::path& file, const std::filesystem::path& work) {
  const cosdf::proof::ProgramRun c =
      cosdf::proof::run_program(COSDF_COQC, {"-q", "-Q", work.string(), "", file.string()});
  return c.status == 0 ? "" : "Coq rejects " + file.filename().string() + "\n" + c.output;
}

std::string verdict(const std::string& failure) {
  return failure.empty() ? "checked, on the expected axioms only" : "REJECTED: " + failure;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// A check that runs beside another: what the file proves, printed when it is
// done, and what failed (empty if nothing).
struct Checked {
  std::string claim, failure;
};

// Prints a check's claim and verdict; returns the failure's first line.
std::string report(const Checked& c) {
  std::printf("%s ... %s\n", c.claim.c_str(), verdict(c.failure).c_str());
  return first_line(c.failure);
}

// Coq checks the round-to-nearest chain: Gappa's proof of the rounding
// errors, given the polynomial's error bound, and polynomial_error.v's proof
// of that bound (compiled before).  The bound is Sollya's certified supremum
// norm, rounded upward to ten digits: the bound the ulp figures use.
Checked check_chain(const cosdf::proof::Variant& v, const std::filesystem::path& templates,
                    const std::filesystem::path& work, const cosdf::proof::ProofResults& r) {
  using namespace cosdf::proof;
  const std::filesystem::path proof = work / "chain_nearest.v";
  Checked c{"  " + proof.filename().string(), ""};
  write_scripts(generate_scripts(v, templates, r.certificates.polynomial.supnorm.hi), work);
  const ProgramRun g = run_program(COSDF_GAPPA, {"-Bcoq", (work / chain_gappa_script).string()}, proof);
  if (g.status != 0) {
    c.failure = "gappa -Bcoq failed on " + chain_gappa_script + "\n" + g.output;
    return c;
  }
  {
    std::ifstream glue(work / chain_coq_script);
    std::ofstream out(proof, std::ios::app);
    out << glue.rdbuf();
    if (!glue || !out) {
      c.failure = "cannot append " + chain_coq_script + " to " + proof.string();
      return c;
    }
  }
  const Enclosure64 e = parse_gappa(g.output);
  // In ulps of the binary32 result, 2^-24 on [1/2, 1], rounded up.
  const double ulps = std::nextafter(e.magnitude() * 0x1p24, HUGE_VAL);
  char claim[400];
  std::snprintf(claim, sizeof claim,
                "  %s: sum - cos x in [%.6e, %.6e] (within %.8f ulp) for every binary64\n"
                "  |x| <= pi/4 (Gappa's proof of the rounding errors, %s's of |P(x) - cos x|)",
                proof.filename().c_str(), e.lo, e.hi, ulps, polynomial_coq_script.c_str());
  c.claim = claim;
  c.failure = coq_check(proof, work, chain_theorem, "forall xx : R,");
  return c;
}

// Coq checks Gappa's proofs of sum - P(x) in every mode: the scripts the
// report proves (rounding-nearest.g, ...), their certificates completed with
// the lemmas of proof/directed_rounding.v where Gappa names a directed-mode
// lemma its Coq library lacks.  The theorem is Gappa's own goal, ~ s1 xx:
// not (|x| <= the domain's end and sum - P(x) outside the enclosure).
std::vector<std::string> check_rounding(const std::filesystem::path& templates,
                                        const std::filesystem::path& work,
                                        const cosdf::proof::ProofResults& r,
                                        const std::set<std::string>& only) {
  using namespace cosdf::proof;
  namespace oracle = cosdf::oracle;
  const std::string library = "directed_rounding.v";
  std::filesystem::copy_file(templates / library, work / library,
                             std::filesystem::copy_options::overwrite_existing);
  const ProgramRun lib = run_program(COSDF_COQC, {"-q", "-Q", work.string(), "", (work / library).string()});
  if (lib.status != 0) return {"Coq rejects " + library + ": " + lib.output};

  static const std::regex unknown(
      R"(refine \(UNKNOWN_(float_absolute_wide|float_absolute_inv|float_relative|rel_of_fix_float)_(up|dn|zr)\) ; finalize\.)");
  oracle::PerMode<std::future<std::string>> checks;
  for (const oracle::Mode m : oracle::all_modes) {
    const std::string mode(oracle::name(m));
    checks[m] = std::async(
        only.empty() || only.contains(mode) ? std::launch::async : std::launch::deferred, [&, m, mode] {
          const std::filesystem::path proof = work / ("rounding_" + mode + ".v");
          const ProgramRun g = run_program(COSDF_GAPPA, {"-Bcoq", (work / gappa_script(m)).string()}, proof);
          if (g.status != 0) return "gappa -Bcoq failed on " + mode + ": " + g.output;
          if (parse_gappa(g.output).magnitude() != r.certificates.rounding[m].magnitude())
            return "Gappa's certificate for " + mode + " is not of the bound the report proves";
          std::ifstream in(proof);
          std::ostringstream text;
          text << in.rdbuf();
          in.close();
          std::string t =
              std::regex_replace(text.str(), unknown, "refine ($1_$2 _ _ _ _ _ h0 _) ; finalize.");
          const std::string head = "Require Import Gappa.Gappa_library.\n";
          if (t.rfind(head, 0) != 0) return "Gappa's certificate for " + mode + " does not begin as expected";
          t.insert(head.size(), "Require Import directed_rounding.\n");
          if (const std::size_t u = t.find("UNKNOWN_"); u != std::string::npos)
            return "Gappa's certificate for " + mode + " names a lemma without proof: " + t.substr(u, 40);
          const std::string theorem = "rounding_error_" + mode;
          t += "\nTheorem " + theorem + " : forall xx : R, ~ s1 xx.\nProof. exact l1. Qed.\n";
          std::ofstream(proof) << t;
          return coq_check(proof, work, theorem, "forall xx : R, ~ s1 xx");
        });
  }
  std::vector<std::string> failures;
  for (const oracle::Mode m : oracle::all_modes) {
    const std::string mode(oracle::name(m));
    if (!only.empty() && !only.contains(mode)) {
      std::printf("  rounding_%s.v: not checked this run (--coq-proofs)\n", mode.c_str());
      continue;
    }
    const std::string failure = checks[m].get();
    const Enclosure64& e = r.certificates.rounding[m];
    std::printf(
        "  rounding_%s.v: sum - P(x) in [%.4e, %.4e] for every binary64 |x| <= pi/4\n"
        "  (Gappa's proof%s) ... %s\n",
        mode.c_str(), e.lo, e.hi,
        m == oracle::Mode::nearest ? "" : (", with the directed-rounding lemmas of proof/" + library).c_str(),
        failure.empty() ? "checked, on the expected axioms only" : ("REJECTED: " + failure).c_str());
    if (!failure.empty()) failures.push_back(failure.substr(0, failure.find('\n')));
  }
  return failures;
}

// The lemma of a Coq proof file that Coq stopped at: the last "Lemma" or
// "Theorem" at or before the line coqc's error names, or "" if none.
std::string rejected_lemma(const std::string& text, const std::string& output) {
  static const std::regex location(R"(line (\d+), characters)");
  std::smatch m;
  if (!std::regex_search(output, m, location)) return "";
  const long line = std::stol(m[1]);
  std::istringstream lines(text);
  std::string l, name;
  for (long n = 1; n <= line && std::getline(lines, l); ++n)
    for (const std::string keyword : {"Lemma ", "Theorem "})
      if (l.rfind(keyword, 0) == 0)
        name = l.substr(keyword.size(), l.find(' ', keyword.size()) - keyword.size());
  return name;
}

// Has coqc check a file of claims, one lemma each, whose theorem is their
// conjunction: coqc stops at the first lemma it rejects, which the failure
// names with its claim (and environment).  Prints the verdict; returns the
// failure's first line.
std::string check_claims(const cosdf::proof::CoqThresholds& t, const std::filesystem::path& work,
                         const std::string& theorem) {
  using namespace cosdf::proof;
  const std::string& file = t.script.file_name;
  std::string failure = coq_check(work / file, work, theorem, t.statement);
  const std::string output = failure.substr(failure.find('\n') + 1);
  if (failure.rfind("Coq rejects " + file, 0) == 0) {
    const std::string lemma = rejected_lemma(t.script.text, output);
    std::string where = lemma.empty() ? "" : " at " + lemma;
    for (const auto& l : t.lemmas)
      if (l.name == lemma)
        where = " at " + l.claim.arguments + ", " + std::string(cosdf::oracle::name(l.claim.mode)) +
                (l.environment.empty() ? "" : ", " + l.environment) + " (" + lemma +
                (l.range ? ", every x of the range)" : ", x = " + cosdf::tools::hex64(l.x) + ")");
    failure = "Coq rejects " + file + where + "\n" + output;
  } else if (failure.rfind("Coq does not state", 0) == 0) {
    // The statement runs to a thousand characters on its line: named, not quoted.
    failure = "Coq does not state " + theorem + " as the conjunction of the claims\n" + output;
  }
  std::printf(" %s\n", verdict(failure).c_str());
  return first_line(failure);
}

// Coq checks the thresholds (or the claims given instead): the kernel's
// program on Flocq's binary64 arithmetic, its sum converted to binary32 by
// a conversion proved correctly rounded, at x and -x for a claim at a
// single argument, and for every x of a range by the interval checker of
// binary64_intervals.v, compiled first.
std::string check_thresholds(const cosdf::proof::Variant& v, const std::filesystem::path& templates,
                             const std::filesystem::path& work,
                             const std::vector<cosdf::proof::Claim>& claims) {
  using namespace cosdf::proof;
  CoqThresholds t;
  try {
    t = claims.empty() ? threshold_script(v, templates) : threshold_script(v, templates, claims);
    write_scripts({t.script}, work);
    std::filesystem::copy_file(templates / intervals_coq_library, work / intervals_coq_library,
                               std::filesystem::copy_options::overwrite_existing);
  } catch (const std::exception& e) {
    return "cannot write " + thresholds_coq_script + ": " + e.what();
  }
  std::printf("  %s: the thresholds on Flocq's binary64 arithmetic, the sum rounded to binary32 by a\n"
              "  conversion proved correctly rounded; at a single argument computed at x and -x, over a\n"
              "  range for every binary64 x of it by the interval checker of %s:\n",
              thresholds_coq_script.c_str(), intervals_coq_library.c_str());
  for (const auto& l : t.lemmas) {
    if (!l.range && l.x != l.claim.x_first) continue; // the claim's lemma at -x
    const Claim& c = l.claim;
    std::printf("    %s, %s: %s%s\n", c.arguments.c_str(), std::string(cosdf::oracle::name(c.mode)).c_str(),
                c.want == 0x7FC00000 ? "NaN" : cosdf::tools::hex32(c.want).c_str(),
                l.range ? " (every argument)" : "");
  }
  std::printf("  ...");
  std::fflush(stdout);
  // Coq writes no .vo for a file it rejects: one from an earlier run must
  // not stand in for it (thresholds.vo, which flushing.v requires, too).
  for (const auto& f : {intervals_coq_library, thresholds_coq_script})
    std::filesystem::remove(work / (f + "o"));
  if (const std::string f = coq_compile(work / intervals_coq_library, work); !f.empty()) {
    std::printf(" %s\n", verdict(f).c_str());
    return first_line(f);
  }
  return check_claims(t, work, thresholds_theorem);
}

// Coq checks the flushed results, each claim in each environment of its set,
// on the flushed model of the program; thresholds.v and its library, which
// flushing.v requires, were checked just before.
std::string check_flushing(const cosdf::proof::Variant& v, const std::filesystem::path& templates,
                           const std::filesystem::path& work) {
  using namespace cosdf::proof;
  CoqThresholds t;
  try {
    t = flushing_script(v, templates);
    write_scripts({t.script}, work);
  } catch (const std::exception& e) {
    return "cannot write " + flushing_coq_script + ": " + e.what();
  }
  std::printf("  %s: the flushed results, on the program of %s with each step flushed (FTZ: a\n"
              "  tiny result becomes a zero; DAZ: a subnormal operand is read as one; tininess after or\n"
              "  before rounding), for every binary64 x of each range, by the interval checker; and with\n"
              "  nothing flushed the model is the kernel's:\n",
              flushing_coq_script.c_str(), thresholds_coq_script.c_str());
  for (std::size_t i = 0; i < t.lemmas.size();) {
    const Claim& c = t.lemmas[i].claim;
    std::string environments;
    for (; i < t.lemmas.size() && t.lemmas[i].claim.arguments == c.arguments &&
           t.lemmas[i].claim.mode == c.mode;
         ++i)
      environments += (environments.empty() ? "" : "; ") + t.lemmas[i].environment;
    std::printf("    %s, %s: %s in %s\n", c.arguments.c_str(),
                std::string(cosdf::oracle::name(c.mode)).c_str(), cosdf::tools::hex32(c.want).c_str(),
                environments.c_str());
  }
  std::printf("  ...");
  std::fflush(stdout);
  return check_claims(t, work, flushing_theorem);
}

// Coq checks Sollya's count of the polynomial's interior extrema and its
// values of cos x - P(x) (polynomial_extrema.v, from the certificate):
// Coquelicot for the derivatives, CoqInterval for every sign and enclosure.
// coqc stops at the first lemma it rejects, which the failure names.
Checked check_extrema(const cosdf::proof::Variant& v, const std::filesystem::path& templates,
                      const std::filesystem::path& work, const cosdf::proof::PolynomialCertificate& p) {
  using namespace cosdf::proof;
  std::string beyond;
  for (std::size_t i = 1; i < p.values.size(); ++i)
    beyond += (i == 1 ? "" : ", ") + cosdf::tools::format("%g", p.values[i].x);
  Checked c{"  " + extrema_coq_script + ": (cos x - P(x))' has exactly " + std::to_string(p.critical.size()) +
                " zeros in (0, pi/4], one strictly inside each of\n  Sollya's isolating intervals; " +
                "cos x - P(x) at the " + std::to_string(p.extrema.size()) +
                " located extrema, at pi/4 and at " + beyond +
                "\n  within Sollya's enclosures (Coquelicot's derivatives, CoqInterval)",
            ""};
  CoqExtrema x;
  try {
    x = extrema_script(v, templates, p);
    write_scripts({x.script}, work);
  } catch (const std::exception& e) {
    c.failure = "cannot write " + extrema_coq_script + ": " + e.what();
    return c;
  }
  c.failure = coq_check(work / extrema_coq_script, work, extrema_theorem, x.statement);
  const std::string output = c.failure.substr(c.failure.find('\n') + 1);
  if (c.failure.rfind("Coq rejects", 0) == 0) {
    const std::string lemma = rejected_lemma(x.script.text, output);
    c.failure = "Coq rejects " + extrema_coq_script + (lemma.empty() ? "" : " at " + lemma) + "\n" + output;
  } else if (c.failure.rfind("Coq does not state", 0) == 0) {
    // The statement runs to two thousand characters on its line: named, not quoted.
    c.failure = "Coq does not state " + extrema_theorem + " as Sollya's zeros and enclosures\n" + output;
  }
  return c;
}

// The binary32 statements for any sum within E of any real c in [1/2, 1],
// the template checked as it is.
std::string check_binary32(const std::filesystem::path& templates, const std::filesystem::path& work) {
  using namespace cosdf::proof;
  std::filesystem::copy_file(templates / binary32_coq_library, work / binary32_coq_library,
                             std::filesystem::copy_options::overwrite_existing);
  std::printf("  %s: for any real c in [1/2, 1] and s within E < 2^-25 of it, Flocq's binary32\n"
              "  roundings of s: to nearest within 2^-25 + E of c, and other than round c only with a\n"
              "  midpoint within E of c; down, up, toward zero other than round c only with a binary32\n"
              "  value within E of c, and then its successor or predecessor ...",
              binary32_coq_library.c_str());
  std::fflush(stdout);
  const std::string failure =
      coq_check(work / binary32_coq_library, work, binary32_theorem, "forall c s E : R,");
  std::printf(" %s\n", verdict(failure).c_str());
  return first_line(failure);
}

// The figures of the end theorem, from the proofs' results: the bound
// polynomial_error.v proves, Gappa's certified magnitudes and the ulp
// figures as the report prints them.
cosdf::proof::CoqFigures coq_figures(const cosdf::proof::ProofResults& r) {
  using namespace cosdf::proof;
  CoqFigures f;
  f.bound = polynomial_bound(r.certificates.polynomial.supnorm.hi).text;
  for (const cosdf::oracle::Mode m : cosdf::oracle::all_modes) {
    f.sum_error[m] = r.certificates.rounding[m].magnitude();
    f.boundary_ulp[m] = decimal_up(r.boundary_distance_ulp[m], 7);
  }
  f.result_ulp = decimal_up(r.result_error_ulp, 7);
  f.midpoint_ulp = decimal_up(r.midpoint_distance_ulp, 7);
  return f;
}

// The end theorem about the kernel's result in every mode, from the proofs
// compiled before it.
Checked check_result(const std::filesystem::path& work, const cosdf::proof::CoqFigures& f) {
  using namespace cosdf::proof;
  char claim[800];
  std::snprintf(claim, sizeof claim,
                "  %s: for every binary64 |x| <= pi/4, Flocq's binary32 rounding of the kernel's sum:\n"
                "  to nearest within %s ulp of cos x, and other than the correctly rounded cos x only with\n"
                "  cos x within %s ulp of a midpoint; upward, downward, toward zero other than the\n"
                "  correctly rounded cos x only with cos x within %s, %s, %s ulp of a binary32 value, and\n"
                "  then its neighbour (%s, %s, Gappa's proofs above)",
                result_coq_script.c_str(), f.result_ulp.c_str(), f.midpoint_ulp.c_str(),
                f.boundary_ulp[cosdf::oracle::Mode::upward].c_str(),
                f.boundary_ulp[cosdf::oracle::Mode::downward].c_str(),
                f.boundary_ulp[cosdf::oracle::Mode::towardzero].c_str(), binary32_coq_library.c_str(),
                polynomial_coq_script.c_str());
  return {claim, coq_check(work / result_coq_script, work, result_theorem, "forall x : R,",
                           {f.result_ulp, f.midpoint_ulp, f.boundary_ulp[cosdf::oracle::Mode::upward],
                            f.boundary_ulp[cosdf::oracle::Mode::downward],
                            f.boundary_ulp[cosdf::oracle::Mode::towardzero]})};
}

// Everything Coq checks (of those only names, if it names any); returns
// what failed.  A proof that another requires is checked first, and when it
// fails the other is not checked: Coq leaves no .vo for a rejected file, and
// one from an earlier run in the work folder must not stand in for it.
std::vector<std::string>
check_with_coq(const cosdf::proof::Variant& v, const std::filesystem::path& templates,
               const std::filesystem::path& work, const cosdf::proof::ProofResults& r,
               const std::set<std::string>& only, const std::vector<cosdf::proof::Claim>& claims) {
  using namespace cosdf::proof;
  if (std::string(COSDF_COQC).empty())
    return {"coqc was not found when the build was configured (install coq, libcoq-gappa, libcoq-flocq, "
            "libcoq-interval and libcoq-coquelicot: cmake/install-deps.sh, then configure again)"};
  if (!r.tool_failure.empty()) return {"the proof tools failed, so there is nothing for Coq to check"};
  const auto selected = [&](const std::string& p) { return only.empty() || only.contains(p); };
  const auto skipped = [](const std::string& file) {
    std::printf("  %s: not checked this run (--coq-proofs)\n", file.c_str());
  };
  std::vector<std::string> failures;
  bool rests_on_failure = false; // a proof the end theorem requires failed
  if (selected("binary32")) {
    if (const std::string f = check_binary32(templates, work); !f.empty()) {
      failures.push_back(f);
      rests_on_failure = true;
    }
  } else {
    skipped(binary32_coq_library);
  }

  // The kernel's model, for the polynomial's bound, the chain, the end
  // theorem and the extrema; CoqInterval's proofs run beside Gappa's.
  const bool chain = selected("chain"), result = selected("result"), extrema = selected("extrema");
  const CoqFigures figures = coq_figures(r);
  std::future<std::string> polynomial;
  std::future<Checked> extrema_check;
  std::string model_failure;
  if (chain || result || extrema) {
    write_scripts(generate_coq_scripts(v, templates, figures), work);
    model_failure = first_line(coq_compile(work / model_coq_script, work));
  }
  if (model_failure.empty() && (chain || result))
    polynomial = std::async(std::launch::async, [&] {
      return coq_check(work / polynomial_coq_script, work, polynomial_theorem, "forall x : R,",
                       {figures.bound});
    });
  if (model_failure.empty() && extrema)
    extrema_check = std::async(std::launch::async,
                               [&] { return check_extrema(v, templates, work, r.certificates.polynomial); });
  const std::vector<std::string> rounding = check_rounding(templates, work, r, only);
  failures.insert(failures.end(), rounding.begin(), rounding.end());
  rests_on_failure = rests_on_failure || !rounding.empty();
  if (selected("thresholds")) {
    const std::string f = check_thresholds(v, templates, work, claims);
    if (!f.empty()) failures.push_back(f);
    if (!selected("flushing"))
      skipped(flushing_coq_script);
    else if (!f.empty())
      std::printf("  %s: not checked, as %s failed\n", flushing_coq_script.c_str(),
                  thresholds_coq_script.c_str());
    else if (const std::string g = check_flushing(v, templates, work); !g.empty())
      failures.push_back(g);
  } else {
    skipped(thresholds_coq_script);
    skipped(flushing_coq_script);
  }
  // Sollya's extrema, which rest on nothing else checked here.
  const auto report_extrema = [&] {
    if (!extrema)
      skipped(extrema_coq_script);
    else if (!extrema_check.valid())
      std::printf("  %s: not checked, as %s failed\n", extrema_coq_script.c_str(), model_coq_script.c_str());
    else if (const std::string f = report(extrema_check.get()); !f.empty())
      failures.push_back(f);
  };
  if (!(chain || result)) {
    if (!model_failure.empty()) {
      std::printf("  %s: REJECTED: %s\n", model_coq_script.c_str(), model_failure.c_str());
      failures.push_back(model_failure);
    }
    skipped(polynomial_coq_script);
    skipped("chain_nearest.v");
    skipped(result_coq_script);
    report_extrema();
    return failures;
  }
  std::string polynomial_failure = model_failure;
  if (model_failure.empty()) {
    polynomial_failure = report({"  " + polynomial_coq_script + ": |P(x) - cos x| <= " + figures.bound +
                                     " for every real |x| <= pi/4 (CoqInterval)",
                                 polynomial.get()});
  } else {
    std::printf("  %s: REJECTED: %s\n", model_coq_script.c_str(), model_failure.c_str());
  }
  if (!polynomial_failure.empty()) failures.push_back(polynomial_failure);
  // The chain and the end theorem, side by side.
  std::future<Checked> chain_check, result_check;
  if (chain && polynomial_failure.empty())
    chain_check = std::async(std::launch::async, [&] { return check_chain(v, templates, work, r); });
  if (result && !rests_on_failure && polynomial_failure.empty())
    result_check = std::async(std::launch::async, [&] { return check_result(work, figures); });
  if (!chain)
    skipped("chain_nearest.v");
  else if (!chain_check.valid())
    std::printf("  chain_nearest.v: not checked, as the polynomial's bound failed\n");
  else if (const std::string f = report(chain_check.get()); !f.empty())
    failures.push_back(f);
  if (!result)
    skipped(result_coq_script);
  else if (!result_check.valid())
    std::printf("  %s: not checked, as proofs it rests on failed\n", result_coq_script.c_str());
  else if (const std::string f = report(result_check.get()); !f.empty())
    failures.push_back(f);
  report_extrema();
  return failures;
}

// A claim as --coq-claim writes it, FIRST:LAST:MODE:RESULT (hexadecimal
// bits, the mode's name, the result's bits or NaN).
cosdf::proof::Claim claim_of(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  for (std::string f; std::getline(in, f, ':');) fields.push_back(f);
  if (fields.size() != 4) throw std::invalid_argument("a claim is FIRST:LAST:MODE:RESULT");
  const auto bits = [](const std::string& f) {
    std::size_t end = 0;
    const unsigned long long b = std::stoull(f, &end, 16);
    if (end != f.size()) throw std::invalid_argument("not hexadecimal bits: " + f);
    return static_cast<std::uint64_t>(b);
  };
  cosdf::proof::Claim c{"", cosdf::oracle::Mode::nearest, bits(fields[0]), bits(fields[1]), 0x7FC00000};
  bool known = false;
  for (const auto m : cosdf::oracle::all_modes)
    if (fields[2] == cosdf::oracle::name(m)) {
      c.mode = m;
      known = true;
    }
  if (!known) throw std::invalid_argument("no rounding mode " + fields[2]);
  if (fields[3] != "NaN") {
    const std::uint64_t w = bits(fields[3]);
    if (w > 0xFFFFFFFF) throw std::invalid_argument("not binary32 bits: " + fields[3]);
    c.want = static_cast<std::uint32_t>(w);
  }
  c.arguments = c.x_first == c.x_last
                    ? "|x| = " + cosdf::tools::hex64(c.x_first)
                    : cosdf::tools::hex64(c.x_first) + " <= |x| <= " + cosdf::tools::hex64(c.x_last);
  return c;
}

} // namespace

static int cosdf_prove(int argc, char** argv) {
  CLI::App app{"Proves the kernel's accuracy and thresholds for every binary64 argument"};
  std::string work = COSDF_DEFAULT_PROOF_WORK_DIR;
  bool coq = false;
  std::string templates = COSDF_PROOF_TEMPLATES, data = COSDF_DISCRIMINATING_DATA;
  app.add_option("--work", work, "folder for the generated scripts")->capture_default_str();
  app.add_option("--templates", templates, "folder of the script templates")->capture_default_str();
  app.add_option("--discriminating", data,
                 "the discriminating arguments, on which the kernel must give the "
                 "model's bits")
      ->capture_default_str();
  app.add_flag(
      "--coq", coq,
      "also have Coq check the rounding errors' proofs, the thresholds, the flushed results, the nearest "
      "chain, the theorem about the result and the polynomial's extrema and values");
  // A control that damages one proof needs Coq to check only the proofs it
  // damages: each takes Coq up to 40 s.
  std::vector<std::string> coq_proofs;
  app.add_option(
         "--coq-proofs", coq_proofs,
         "with --coq, check only these (nearest, upward, downward, towardzero, thresholds, flushing, which "
         "brings thresholds, chain, binary32, extrema, and result, which brings the five it rests on)")
      ->delimiter(',')
      ->check(CLI::IsMember({"nearest", "upward", "downward", "towardzero", "thresholds", "flushing", "chain",
                             "binary32", "extrema", "result"}));
  // The controls of the threshold lemmas hand Coq claims that do not hold.
  std::vector<std::string> coq_claims;
  app.add_option("--coq-claim", coq_claims,
                 "with --coq, have thresholds.v state this claim instead of the thresholds (repeatable): "
                 "FIRST:LAST:MODE:RESULT, the bits of the ends of |x| and of the binary32 result (or NaN)")
      ->check([](const std::string& s) {
        try {
          (void)claim_of(s);
          return std::string();
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
      });
  const cosdf::proof::VariantOptions options(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  std::vector<cosdf::proof::Claim> claims;
  claims.reserve(coq_claims.size());
  for (const auto& c : coq_claims) claims.push_back(claim_of(c));

  cosdf::proof::Kernel kernel{COSDF_KERNEL_SOURCE, __cosdf, {}};
  try {
    kernel.discriminating = cosdf::test::load_discriminating(data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cosdf-prove: cannot read the discriminating arguments: %s\n", e.what());
    return 2;
  }
  const cosdf::proof::Variant v = options.variant();
  std::printf("cosdf-prove: %s\n", v.describe().c_str());
  const cosdf::proof::ProofResults r = cosdf::proof::run_proofs(v, templates, work, kernel, nullptr);
  const cosdf::tools::Section proofs = cosdf::proof::figures_section(r, {});
  cosdf::tools::print_text(proofs);
  auto failures = proofs.failures;
  if (coq) {
    std::printf("Coq (Gappa's proofs of the rounding errors in every mode, CoqInterval for the polynomial,\n"
                "Flocq for the binary32 result, the thresholds and the flushed results, Coquelicot and\n"
                "CoqInterval for the polynomial's extrema)\n");
    std::set<std::string> only(coq_proofs.begin(), coq_proofs.end());
    if (only.contains("result")) only.insert({"nearest", "upward", "downward", "towardzero", "binary32"});
    if (only.contains("flushing")) only.insert("thresholds");
    for (const auto& f : check_with_coq(v, templates, work, r, only, claims)) failures.push_back(f);
  }
  if (failures.empty()) {
    std::printf("\nPASS: every proof holds\n");
    return 0;
  }
  std::string all;
  for (const auto& f : failures) all += (all.empty() ? "" : "; ") + f;
  std::printf("\nFAIL: %s\n", all.c_str());
  return 1;
}

int main(int argc, char** argv) { return cosdf::tools::run_tool("cosdf-prove", cosdf_prove, argc, argv); }
