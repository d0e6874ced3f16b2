// Where an installed tool finds what it reads.  Installed, cosdf-report
// sits in <prefix>/bin and its data, proof templates and kernel source in
// <prefix>/share/cosdf, found from the executable's own path, so that it
// runs wherever the prefix is and whether or not the build tree still
// exists.  Run from the build tree, it reads the source tree's files, whose
// paths the build names.
#ifndef COSDF_TOOLS_INSTALLED_PATHS_H
#define COSDF_TOOLS_INSTALLED_PATHS_H

#include <filesystem>
#include <string>
#include <system_error>

namespace cosdf::tools {

// <prefix>/share/cosdf when this executable runs from <prefix>/bin of an
// installed tree, otherwise empty.
inline std::filesystem::path installed_share() {
  std::error_code e;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return {};
  const std::filesystem::path bin = self.parent_path();
  std::filesystem::path share = bin.parent_path() / "share" / "cosdf";
  if (bin.filename() != "bin" || !std::filesystem::is_directory(share, e)) return {};
  return share;
}

// The installed copy of share/cosdf/<relative> where installed, otherwise
// source, the source tree's.
inline std::string installed_or(const std::string& relative, const std::string& source) {
  const std::filesystem::path share = installed_share();
  return share.empty() ? source : (share / relative).string();
}

} // namespace cosdf::tools

#endif
