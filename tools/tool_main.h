// What the command-line tools share at their edges: --version, counts
// written as 1000000 or 1e6, exit status 2 for options that cannot be read,
// and an unexpected exception reported as a failure rather than an abort.
#ifndef COSDF_TOOLS_TOOL_MAIN_H
#define COSDF_TOOLS_TOOL_MAIN_H

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace cosdf::tools {

inline void add_version(CLI::App& app) { app.set_version_flag("--version", COSDF_VERSION); }

// An unsigned count from min to max, in decimal digits or as a decimal
// with an exponent that is a whole number (1e6, 2.5e7).  A sign is refused:
// a negative count must not wrap around to a huge one.
inline std::optional<std::uint64_t> parse_count(const std::string& s, std::uint64_t min, std::uint64_t max) {
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])))) return std::nullopt;
  char* end = nullptr;
  if (s.find_first_of(".eE") == std::string::npos) {
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < min || v > max) return std::nullopt;
    return v;
  }
  const double d = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !(d >= 0) || d != std::floor(d) || d < static_cast<double>(min) ||
      d > static_cast<double>(max) || d >= 0x1p64)
    return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

template <class Count>
CLI::Option* add_count_option(CLI::App& app, const std::string& name, Count& value,
                              const std::string& description, std::uint64_t min, std::uint64_t max) {
  return app.add_option_function<std::string>(
      name,
      [&value, name, min, max](const std::string& s) {
        const auto v = parse_count(s, min, max);
        if (!v)
          throw CLI::ValidationError(name, "'" + s + "' is not a whole number from " + std::to_string(min) +
                                               " to " + std::to_string(max));
        value = static_cast<Count>(*v);
      },
      description);
}

// Parses the options: nullopt to go on, otherwise the exit status (0 after
// --help or --version, 2 after CLI11's message for a bad option).
inline std::optional<int> parse_options(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11's own message does not say whose it is.
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : app.get_name();
    std::fprintf(stderr, "%s: %s\nRun with --help for more information.\n", program.c_str(), e.what());
    return 2;
  }
}

inline int run_tool(const char* name, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}

} // namespace cosdf::tools

#endif
