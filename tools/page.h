// What a tool reports, as sections that say what they show once and are
// rendered several ways: to the terminal (print_text), into summary.json
// (each section's summary fields) and, for the report, into its HTML page
// (report/html.h).  A section holds finished text, tables of finished cells
// and its summary fields; the renderers only lay them out.
#ifndef COSDF_TOOLS_PAGE_H
#define COSDF_TOOLS_PAGE_H

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace cosdf::tools {

// A column's heading, and its field width on the terminal: negative
// left-aligns, as printf's does.
struct Column {
  std::string heading;
  int width = 0;
};

// alarm marks what failed or was not checked, so that a page can show it.
struct Row {
  std::vector<std::string> cells;
  bool alarm = false;
};

struct Table {
  std::vector<Column> columns;
  bool headings = true; // false: rows of a label and its value
  std::vector<Row> rows;
};

struct Paragraph {
  std::string text; // its own line breaks, kept on every rendering
  bool alarm = false;
};

struct Section {
  std::string title;    // a few words: the page's heading
  std::string subtitle; // what exactly it shows; the terminal prints "title: subtitle"
  std::vector<std::variant<Paragraph, Table>> blocks{};
  nlohmann::json summary = nlohmann::json::object(); // its fields of summary.json
  std::vector<std::string> failures{};               // what it found wrong, for the verdict

  void say(std::string text, bool alarm = false) { blocks.emplace_back(Paragraph{std::move(text), alarm}); }
  // The new table, to fill in; the reference holds until the next block.
  Table& table(std::vector<Column> columns, bool headings = true) {
    return std::get<Table>(blocks.emplace_back(Table{std::move(columns), headings, {}}));
  }
};

// The terminal's rendering: the title and subtitle flush left, the blocks
// indented by two spaces, a blank line after.
void print_text(const Section& s);

} // namespace cosdf::tools

#endif
