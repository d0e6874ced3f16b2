// cosdf-stamp-data FILE...: restates a data file's integrity line (the
// number of its data lines and their checksum, conformance/
// cosdf_data_file.h) after a hand edit, such as a case added to
// data/edge_cases.txt.  cosdf-find-discriminating writes its own.
//
// The file must already hold an integrity line, where the header wants it,
// and every data line must be well formed: a file that does not read is
// left as it is, with the reason.  Exit status 1 for such a file, 2 for bad
// options.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cosdf_data_file.h"
#include "tool_main.h"

namespace {

// The stamped text of the file at path, or why it cannot be stamped.
bool stamp(const std::string& path, std::string& text, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot open " + path;
    return false;
  }
  std::vector<std::string> lines;
  std::size_t integrity = 0, stated = 0;
  unsigned long data = 0;
  std::uint64_t hash = COSDF_FNV1A64_BASIS;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    const std::size_t n = cosdf_line_length(line.c_str());
    const std::string where = path + ":" + std::to_string(lines.size()) + ": ";
    if (line.find('\0') != std::string::npos) {
      why = where + "a NUL byte";
      return false;
    }
    if (cosdf_starts_with(line.c_str(), n, COSDF_INTEGRITY_PREFIX)) {
      if (stated++ > 0) {
        why = where + "a second integrity line";
        return false;
      }
      integrity = lines.size() - 1;
      continue;
    }
    if (cosdf_is_comment(line.c_str(), n)) continue;
    cosdf_data_case c{};
    char reason[256];
    if (!cosdf_parse_data_line(line.c_str(), n, &c, reason, sizeof reason)) {
      why = where + reason;
      return false;
    }
    ++data;
    hash = cosdf_data_line_hash(hash, line.c_str(), n);
  }
  if (stated == 0) {
    why =
        path + ": no line starts with '" COSDF_INTEGRITY_PREFIX "': add one where the header should state it";
    return false;
  }
  char restated[128];
  cosdf_integrity_line(restated, sizeof restated, data, hash);
  const bool crlf = !lines[integrity].empty() && lines[integrity].back() == '\r';
  lines[integrity] = std::string(restated) + (crlf ? "\r" : "");
  std::ostringstream out;
  for (const auto& l : lines) out << l << '\n';
  text = out.str();
  return true;
}

} // namespace

static int cosdf_stamp_data(int argc, char** argv) {
  CLI::App app{"Restates the number of data lines and their checksum in data files"};
  std::vector<std::string> files;
  app.add_option("FILE", files, "data files to stamp in place")->required();
  cosdf::tools::add_version(app);
  if (const auto status = cosdf::tools::parse_options(app, argc, argv)) return *status;
  int status = 0;
  for (const auto& path : files) {
    std::string text, why;
    if (!stamp(path, text, why)) {
      std::fprintf(stderr, "cosdf-stamp-data: %s\n", why.c_str());
      status = 1;
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.good()) {
      std::fprintf(stderr, "cosdf-stamp-data: cannot write %s\n", path.c_str());
      status = 1;
      continue;
    }
    std::printf("%s: stamped\n", path.c_str());
  }
  return status;
}

int main(int argc, char** argv) {
  return cosdf::tools::run_tool("cosdf-stamp-data", cosdf_stamp_data, argc, argv);
}
