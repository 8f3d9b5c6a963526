// Fills the page template: the title and the JSON block of files, roots
// and symbols (name, kind, file, line, type, references, referencers and,
// for a class, its members, bases and derived classes).
#include "html.h"

#include "page_html.h"
#include "text.h"

namespace arbro {
namespace {

void append_indices(std::string& out, const std::vector<int>& v) {
  out += '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(v[i]);
  }
  out += ']';
}

std::string page_data(const Hierarchy& h, const std::vector<int>& roots) {
  std::string out = "{\"files\":[";
  for (std::size_t i = 0; i < h.files.size(); ++i) {
    if (i) out += ',';
    out += json_quoted(h.files[i].name);
  }
  out += "],\"roots\":";
  append_indices(out, roots);
  out += ",\"symbols\":[\n";
  for (int s = 0; s < static_cast<int>(h.symbols.size()); ++s) {
    const Symbol& sym = h.symbols[s];
    if (s) out += ",\n";
    out += '[' + json_quoted(h.display_name(s)) + ',' + json_quoted(kind_name(sym.kind)) + ',' +
           std::to_string(sym.file) + ',' + std::to_string(sym.line) + ',' + json_quoted(sym.type) + ',';
    append_indices(out, sym.refs);
    out += ',';
    append_indices(out, sym.refby);
    if (sym.class_info >= 0) {
      // A class: its members, base classes and derived classes.
      const ClassInfo& c = h.classes[sym.class_info];
      for (const std::vector<ClassEdge>* list : {&c.members, &c.bases, &c.derived}) {
        std::vector<int> v;
        for (const ClassEdge& e : *list) v.push_back(e.symbol);
        out += ',';
        append_indices(out, v);
      }
    }
    out += ']';
  }
  return out + "]}";
}

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

}  // namespace

std::string html_page(const Hierarchy& h, const std::vector<int>& roots, const std::string& title) {
  std::string page = kPageTemplate;
  std::string escaped_title = html_escaped(title);
  replace_all(escaped_title, "@", "&#64;");  // no marker can come from the title
  replace_all(page, "@TITLE@", escaped_title);
  // The data goes in last, so nothing inside it is taken for a marker.
  std::size_t at = page.find("@DATA@");
  page.replace(at, 6, page_data(h, roots));
  return page;
}

}  // namespace arbro
