/*
 * Turns the printed output of two external provers into binary64 enclosures. certify starts every
 * prover run at once through run_program, then collects them in a fixed order, checks each exit
 * status before reading its text, and passes the text to parse_sollya or parse_gappa. Those accept
 * only the shapes they know and throw otherwise, so a failed or garbled run cannot pass as a
 * figure. No state is shared between the runs.
 */
#include "certify.h"

#include <cmath>
#include <cstdlib>
#include <future>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <mpfr.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mpfr_number.h"
#include "scripts.h"

namespace cosdf::proof {
namespace {

// Gappa writes a bound as an integer times a power of two, "m" or "mb-e".
double gappa_number(const std::string& mantissa, const std::string& exponent, mpfr_rnd_t rnd) {
  oracle::MpfrNumber v(512);
  mpfr_set_str(v.get(), mantissa.c_str(), 10, MPFR_RNDN); // exact: Gappa's integers are far shorter
  // An absent exponent means a factor of 2^0. Scaling by a power of two keeps the value exact, so
  // the conversion below is the only step that rounds, in the caller's direction.
  mpfr_mul_2si(v.get(), v.get(), exponent.empty() ? 0 : std::stol(exponent), MPFR_RNDN);
  return mpfr_get_d(v.get(), rnd);
}

// Sollya prints a figure as a normalised C99 hexadecimal float of 53 bits
// ("display = hexadecimal"), which strtod converts exactly.  Anything else,
// such as "error" or a bracketed interval, is refused: strtod alone would
// read a leading part of it, or nothing, as a number.
double hex_number(const std::string& s) {
  // The leading 1 is mandatory: "0x1.8p-1" passes and gives 0.75, while a plain "0" is refused.
  static const std::regex hex_float(R"([-+]?0x1(\.[0-9a-f]{1,13})?p[-+]?[0-9]+)");
  if (!std::regex_match(s, hex_float)) throw std::runtime_error("sollya printed '" + s + "' for a number");
  return std::strtod(s.c_str(), nullptr);
}

} // namespace

PolynomialCertificate parse_sollya(const std::string& output) {
  PolynomialCertificate c{};
  bool have_supnorm = false;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // The word count is part of the match, so a known keyword with a figure missing or added falls
    // through to the throw below.
    if (w[0] == "supnorm" && w.size() == 3) {
      c.supnorm = {hex_number(w[1]), hex_number(w[2])};
      have_supnorm = true;
    } else if ((w[0] == "critical" || w[0] == "undecided") && w.size() == 3) {
      (w[0] == "critical" ? c.critical : c.undecided).push_back({hex_number(w[1]), hex_number(w[2])});
    } else if ((w[0] == "extremum" || w[0] == "value") && w.size() == 4) {
      (w[0] == "extremum" ? c.extrema : c.values)
          .push_back({hex_number(w[1]), {hex_number(w[2]), hex_number(w[3])}});
    } else {
      std::string what = "sollya printed an unexpected line '";
      throw std::runtime_error(what.append(line).append("': ").append(output));
    }
  }
  // Only the norm is mandatory; the lists may stay empty.
  if (!have_supnorm) throw std::runtime_error("sollya printed no supremum norm: " + output);
  return c;
}

double Enclosure64::magnitude() const { return std::fmax(std::fabs(lo), std::fabs(hi)); }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& stdout_file) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_file.empty())
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error goes to the pipe in both cases, so a tool's complaint reaches the caller even
  // when its standard output goes to a file.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // These pointers borrow from program and args, which outlive the spawn call; the list must end
  // in a null pointer.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop below, or read would never see
  // end of file.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("cannot run " + program);
  }
  std::string output;
  char buf[4096];
  // Drain the pipe before waiting: a child that fills it blocks until someone reads, and would
  // never exit.
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
    output.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal maps to 128 plus its number, as shells do: signal 9 gives 137, so it never
  // looks like success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

Enclosure64 parse_gappa(const std::string& output) {
  // The text in braces after a bound is skipped. For example, "in [-5b-3 {-0.625}, 3b-2]" yields
  // -0.625 and 0.75.
  static const std::regex goal(
      R"(in \[(-?[0-9]+)(?:b(-?[0-9]+))?(?: \{[^}]*\})?, (-?[0-9]+)(?:b(-?[0-9]+))?)");
  std::smatch m;
  if (!std::regex_search(output, m, goal)) throw std::runtime_error("gappa proved no enclosure: " + output);
  // Lower bound down, upper bound up: the binary64 interval can only widen, so it still contains
  // the proved one.
  return {gappa_number(m[1], m[2], MPFR_RNDD), gappa_number(m[3], m[4], MPFR_RNDU)};
}

Certificates certify(const std::filesystem::path& script_dir) {
  const auto run = [](const char* tool, const std::vector<std::string>& args) {
    // tool and args are captured by value, since the caller's argument list is gone before the
    // thread may read it.
    return std::async(std::launch::async, [tool, args] { return run_program(tool, args); });
  };
  auto sollya = run(COSDF_SOLLYA, {"--nocolor", (script_dir / sollya_script).string()});
  oracle::PerMode<std::future<ProgramRun>> gappa;
  for (const oracle::Mode m : oracle::all_modes)
    gappa[m] = run(COSDF_GAPPA, {(script_dir / gappa_script(m)).string()});

  Certificates c;
  // get rethrows whatever run_program threw in its thread. On any throw here, the remaining
  // futures wait for their runs as they are destroyed.
  const ProgramRun s = sollya.get();
  if (s.status != 0) throw std::runtime_error("sollya failed: " + s.output);
  c.polynomial = parse_sollya(s.output);
  for (const oracle::Mode m : oracle::all_modes) {
    const ProgramRun g = gappa[m].get();
    if (g.status != 0) throw std::runtime_error("gappa failed on " + gappa_script(m) + ": " + g.output);
    c.rounding[m] = parse_gappa(g.output);
  }
  return c;
}

} // namespace cosdf::proof
