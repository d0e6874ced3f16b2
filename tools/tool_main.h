// What the command-line tools share at their edges: exit status 2 for
// options that cannot be read, and an unexpected exception reported as a
// failure rather than an abort.
#ifndef COSDF_TOOLS_TOOL_MAIN_H
#define COSDF_TOOLS_TOOL_MAIN_H

#include <cstdio>
#include <exception>
#include <optional>

#include <CLI/CLI.hpp>

namespace cosdf::tools {

// Parses the options: nullopt to go on, otherwise the exit status (0 after
// --help, 2 after CLI11's message for a bad option).
inline std::optional<int> parse_options(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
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
