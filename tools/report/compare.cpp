/*
 * Parses two summary files, refuses either one unless it is a JSON object of the expected schema
 * version, prints their build fields side by side, then compares a fixed list of JSON pointers
 * leaf by leaf. Differences gather in one vector in the order of that list, and whether it stays
 * empty decides both the printed verdict and the return value. The comparison goes to stdout, the
 * reason for refusing a file to stderr.
 */
#include "compare.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace cosdf::report {
namespace {

using nlohmann::json;

// The results two runs must share to have given the same bits and figures.
const char* const compared[] = {
    "/digests",
    "/binary32_arguments",
    "/binary32_stride",
    "/binary64_samples",
    "/binary64_seed",
    "/discriminating_arguments",
    "/discriminating_results",
    "/discriminating_mismatches",
    "/oracle_mismatches",
    "/batch_oracle_mismatches",
    "/oracle_mismatches_binary64_nearest",
    "/batch_oracle_mismatches_binary64_nearest",
    "/symmetry_mismatches",
    "/flags/mismatches",
    "/max_ulp",
    "/max_ulp_argument",
    "/max_ulp_binary64",
    "/misrounded_fraction",
    "/misrounded_fraction_binary64",
    "/histogram",
    "/pass",
};

// What names a build; printed, not compared.
const char* const identity[] = {"/build/compiler", "/build/kernel_flags", "/build/cpu_model",
                                "/build/batch_path", "/build/commit"};

std::optional<json> read(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cosdf-report: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  // With exceptions off, a syntax error gives a discarded value instead of throwing. The object
  // test has to precede value(), which throws on other JSON types.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    std::fprintf(stderr, "cosdf-report: %s is not a summary.json\n", path.c_str());
    return std::nullopt;
  }
  // A missing version reads as null, which does not equal the expected number, so the file is
  // refused and the message shows null.
  const json version = j.value("schema_version", json());
  if (version != summary_schema_version) {
    std::fprintf(stderr, "cosdf-report: %s has schema version %s; this report reads version %d\n",
                 path.c_str(), version.dump().c_str(), summary_schema_version);
    return std::nullopt;
  }
  return j;
}

std::string at(const json& j, const char* pointer) {
  const json::json_pointer p(pointer);
  return j.contains(p) ? j.at(p).dump() : "(absent)";
}

// The leaves where a and b differ below pointer, with both values: each
// flattened to its leaves' JSON pointers, which name them in the output.
void differences(const json& a, const json& b, const std::string& pointer, std::vector<std::string>& out) {
  const auto shown = [](const json* v) {
    if (!v) return std::string("(absent)");
    const std::string text = v->dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
  };
  // A bare number would flatten to an empty key; wrapped in the member v, each key starts with /v,
  // which substr(2) removes. Under the pointer /histogram, key /v/3 is reported as /histogram/3.
  const json fa = json{{"v", a}}.flatten(), fb = json{{"v", b}}.flatten();
  for (const auto& [key, value] : fa.items()) {
    const json* other = fb.contains(key) ? &fb.at(key) : nullptr;
    if (!other || *other != value)
      out.push_back(pointer + key.substr(2) + ": " + shown(&value) + " vs " + shown(other));
  }
  for (const auto& [key, value] : fb.items())
    if (!fa.contains(key)) out.push_back(pointer + key.substr(2) + ": (absent) vs " + shown(&value));
}

} // namespace

int compare_summaries(const std::string& a_path, const std::string& b_path) {
  // Both files are read before either is tested, so two bad files give two messages.
  const auto a = read(a_path), b = read(b_path);
  if (!a || !b) return 2;
  std::printf("A: %s\nB: %s\n", a_path.c_str(), b_path.c_str());
  for (const char* p : identity)
    std::printf("  %-20s A %s\n  %-20s B %s\n", p + 1, at(*a, p).c_str(), "", at(*b, p).c_str());
  std::vector<std::string> differ;
  for (const char* p : compared) {
    const json::json_pointer ptr(p);
    // A result absent from both files gets the same placeholder on each side and counts as equal.
    differences(a->contains(ptr) ? a->at(ptr) : json("(absent)"),
                b->contains(ptr) ? b->at(ptr) : json("(absent)"), p, differ);
  }
  // Chooses only the wording of the verdict; the return value does not depend on it.
  const bool digests = a->value("digests", json()).is_object() && b->value("digests", json()).is_object();
  if (differ.empty()) {
    std::printf("IDENTICAL: the same results%s\n",
                digests ? ", exhaustive digests included"
                        : " (neither run has exhaustive digests: a strided sweep)");
    return 0;
  }
  // Counts leaves, not list entries: two changed histogram bins are two results.
  std::printf("DIFFERENT: %zu results differ\n", differ.size());
  for (const auto& d : differ) std::printf("  %s\n", d.c_str());
  return 1;
}

} // namespace cosdf::report
