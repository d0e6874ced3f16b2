/*
 * Builds the whole report page by appending to one string: the head, the verdict box, the links,
 * the sections, the plots and the run's line. html_page walks the sections and hands each block to
 * the render overload for its type, which appends to that same string, so the order of the calls
 * is the order on the page. Text from the caller passes through html_escape; the plots' SVG goes
 * in as markup.
 */
#include "html.h"

#include <variant>

namespace cosdf::report {
namespace {

// Monospaced cells, so that hex digits and counts line up as on the
// terminal; right-aligned where the terminal right-aligns.
const char* style = R"css(
body { font: 15px/1.45 system-ui, sans-serif; margin: 2em auto; max-width: 84em; padding: 0 1.5em; color: #1d1d1f; }
h1 { font-size: 1.9em; margin: 0 0 .2em; }
h2 { font-size: 1.25em; margin: 1.8em 0 .3em; border-bottom: 1px solid #ccc; padding-bottom: .15em; }
p { white-space: pre-line; margin: .4em 0; }
p.subtitle { color: #444; }
.verdict { padding: .8em 1.2em; border-radius: 6px; }
.verdict.pass { background: #e3f5e1; border: 2px solid #2e7d32; }
.verdict.fail { background: #fde7e7; border: 2px solid #c62828; }
.alarm { color: #b71c1c; font-weight: 600; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { padding: .15em .8em .15em 0; vertical-align: top; }
th { text-align: left; border-bottom: 1px solid #999; }
th.label { border-bottom: none; }
td { font-family: ui-monospace, monospace; font-size: .92em; white-space: pre-wrap; }
td.right, th.right { text-align: right; }
tr.alarm td { background: #fde7e7; }
nav a { margin-right: 1em; }
figure { margin: 1.5em 0; }
figure svg { max-width: 100%; height: auto; }
footer { margin-top: 2em; color: #555; }
)css";

// Both the links and the section ids come from here, so they agree. Built from the index, not the
// title, an id stays unique when two sections share a title: index 0 gives section-1.
std::string anchor(std::size_t i) { return "section-" + std::to_string(i + 1); }

// Line breaks in the text stay as they are; the style's pre-line rule makes them show.
void render(std::string& out, const tools::Paragraph& p) {
  out += p.alarm ? "<p class=\"alarm\">" : "<p>";
  out += html_escape(p.text) + "</p>\n";
}

void render(std::string& out, const tools::Table& t) {
  out += "<table>\n";
  // An empty kind leaves the class attribute out. tag and kind are written unescaped, so they must
  // stay literals: "td", "right" and "3" give <td class="right">3</td>.
  const auto cell = [&](const char* tag, const char* kind, const std::string& text) {
    out += std::string("<") + tag + (*kind ? std::string(" class=\"") + kind + "\">" : ">") +
           html_escape(text) + "</" + tag + ">";
  };
  // A positive width aligns right; zero or a negative one keeps the default left.
  const auto kind = [&](std::size_t c) { return t.columns[c].width > 0 ? "right" : ""; };
  if (t.headings) {
    out += "<tr>";
    for (std::size_t c = 0; c < t.columns.size(); ++c) cell("th", kind(c), t.columns[c].heading);
    out += "</tr>\n";
  }
  for (const auto& r : t.rows) {
    out += r.alarm ? "<tr class=\"alarm\">" : "<tr>";
    // The columns set the row's length, not its cells: a short row is filled with empty cells, and
    // cells past the last column are dropped.
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      // A table without headings names its rows in the first column.
      cell(!t.headings && c == 0 ? "th" : "td", !t.headings && c == 0 ? "label" : kind(c),
           c < r.cells.size() ? r.cells[c] : "");
    out += "</tr>\n";
  }
  out += "</table>\n";
}

} // namespace

// One pass over the input, so the & of a reference just written is not escaped again: a<b becomes
// a&lt;b. Other bytes, UTF-8 sequences included, pass unchanged.
std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string html_page(const std::vector<tools::Section>& sections, const std::vector<std::string>& failures,
                      const std::vector<Plot>& plots, const std::string& run) {
  const std::string verdict = failures.empty() ? "PASS" : "FAIL";
  // front() needs a non-empty vector, hence the fallback title.
  const std::string heading = sections.empty() ? "cosdf-report" : sections.front().title;
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    // Nothing but the page's own style and its inline plots.
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                    "style-src 'unsafe-inline'\">\n<title>" +
                    html_escape(verdict + ": " + heading) + "</title>\n<style>" + style +
                    "</style>\n</head>\n<body>\n";
  out += "<div class=\"verdict " + std::string(failures.empty() ? "pass" : "fail") + "\">\n<h1>" + verdict +
         "</h1>\n";
  if (failures.empty()) {
    out += "<p>every comparison matches and every figure meets its stated bound</p>\n";
  } else {
    out += "<ul>\n";
    for (const auto& f : failures) out += "<li class=\"alarm\">" + html_escape(f) + "</li>\n";
    out += "</ul>\n";
  }
  out += "</div>\n<nav>\n";
  for (std::size_t i = 0; i < sections.size(); ++i)
    out += "<a href=\"#" + anchor(i) + "\">" + html_escape(sections[i].title) + "</a>\n";
  // The same condition guards the plots section below, so this link has a target whenever it
  // appears.
  if (!plots.empty()) out += "<a href=\"#plots\">Plots</a>\n";
  out += "</nav>\n";
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const tools::Section& s = sections[i];
    out += "<section id=\"" + anchor(i) + "\">\n<h2>" + html_escape(s.title) + "</h2>\n";
    if (!s.subtitle.empty()) out += "<p class=\"subtitle\">" + html_escape(s.subtitle) + "</p>\n";
    // The overload is chosen at compile time for each alternative of the block's variant, so a new
    // kind of block needs its own render.
    for (const auto& b : s.blocks) std::visit([&](const auto& block) { render(out, block); }, b);
    out += "</section>\n";
  }
  if (!plots.empty()) {
    out += "<section id=\"plots\">\n<h2>Plots</h2>\n";
    for (const auto& p : plots) {
      // An XML declaration or doctype before the element has no place inside an HTML body. Without
      // an <svg> the figure keeps only its caption.
      const std::size_t at = p.svg.find("<svg");
      out += "<figure>\n" + (at == std::string::npos ? std::string() : p.svg.substr(at)) + "\n<figcaption>" +
             html_escape(p.caption) + "</figcaption>\n</figure>\n";
    }
    out += "</section>\n";
  }
  out += "<footer><p>" + html_escape(run) + "</p></footer>\n</body>\n</html>\n";
  return out;
}

} // namespace cosdf::report
