/*
 * Prints a section to standard output. Table rows are first laid out into one string, so
 * paragraphs and tables end in the same line splitter, which indents and trims them. The flush at
 * the end makes a finished section appear even when output is buffered.
 */
#include "page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cosdf::tools {
namespace {

// Each line of text after the indent; no line ends in spaces.
void print_lines(const std::string& text, const char* indent) {
  // With <=, empty text prints one blank line, and so does what follows a final newline.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s%s\n", line.empty() ? "" : indent, line.c_str());
    at = end + 1;
  }
}

std::string padded(const std::string& cell, int width) {
  const std::size_t w = static_cast<std::size_t>(std::abs(width));
  // Width counts bytes and never cuts: "abc" gets three spaces before it at 6, three after it at
  // -6, and stays whole at 2.
  if (cell.size() >= w) return cell;
  const std::string pad(w - cell.size(), ' ');
  return width < 0 ? cell + pad : pad + cell;
}

void print_table(const Table& t) {
  std::string text;
  const auto line = [&](auto cell) {
    std::string l;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      const std::string p = padded(cell(c), t.columns[c].width);
      // A cell wider than its column still stands apart from the next.
      if (!l.empty() && l.back() != ' ' && !p.empty() && p.front() != ' ') l += ' ';
      l += p;
    }
    text += (text.empty() ? "" : "\n") + l;
  };
  if (t.headings) line([&](std::size_t c) { return t.columns[c].heading; });
  for (const Row& r : t.rows) line([&](std::size_t c) { return c < r.cells.size() ? r.cells[c] : ""; });
  print_lines(text, "  ");
}

} // namespace

void print_text(const Section& s) {
  print_lines(s.subtitle.empty() ? s.title : s.title + ": " + s.subtitle, "");
  for (const auto& b : s.blocks) {
    if (const auto* p = std::get_if<Paragraph>(&b))
      print_lines(p->text, "  ");
    else
      print_table(std::get<Table>(b));
  }
  std::printf("\n");
  std::fflush(stdout);
}

} // namespace cosdf::tools
