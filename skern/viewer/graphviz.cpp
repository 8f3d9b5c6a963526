// DOT and SVG. The symbols to draw are chosen by a breadth-first walk from
// the roots (each symbol once, so cycles end); every reference between two
// chosen symbols becomes one edge.
#include "graphviz.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "platform/env.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "text.h"
#include "tree.h"

namespace arbro {
namespace {

const char* shape(Kind k) {
  switch (k) {
    case Kind::Function: return "box";
    case Kind::Macro: return "hexagon";
    case Kind::Class: case Kind::Struct: case Kind::Union: case Kind::Enum: return "box3d";
    case Kind::Outside: return "plaintext";
    default: return "ellipse";
  }
}

// The symbols within `depth` of the roots in the chosen directions.
std::vector<bool> chosen(const Hierarchy& h, const GraphOptions& o) {
  std::vector<bool> in(h.symbols.size(), o.roots.empty());
  if (o.roots.empty()) return in;
  std::deque<std::pair<int, int>> queue;
  for (int r : o.roots)
    if (!in[r]) {
      in[r] = true;
      queue.push_back({r, 0});
    }
  while (!queue.empty()) {
    const int s = queue.front().first, d = queue.front().second;
    queue.pop_front();
    if (o.depth >= 0 && d >= o.depth) continue;
    auto visit = [&](const std::vector<int>& next) {
      for (int n : next)
        if (!in[n]) {
          in[n] = true;
          queue.push_back({n, d + 1});
        }
    };
    if (o.callees) visit(children(h, s, Direction::Callees));
    if (o.callers) visit(children(h, s, Direction::Callers));
  }
  return in;
}

// The dot program along PATH; never the current directory, where a
// project folder could hold a program of that name.
std::string find_dot() {
  std::string program = plat::program_file_name("dot");
  if (auto path = plat::get_env("PATH"))
    for (const std::string& d : plat::split_path_list(*path)) {
      std::string candidate = plat::with_trailing_separator(d) + program;
      if (plat::file_exists(candidate)) return candidate;
    }
  return "";
}

}  // namespace

void write_dot(const Hierarchy& h, const GraphOptions& o, std::FILE* out) {
  std::vector<bool> in = chosen(h, o);
  std::fputs("digraph hierarchy {\n  rankdir=LR;\n  node [fontname=\"Helvetica\", fontsize=10];\n", out);
  for (int s = 0; s < static_cast<int>(h.symbols.size()); ++s) {
    if (!in[s]) continue;
    std::string tip = std::string(kind_name(h.symbols[s].kind));
    if (std::string loc = h.location(s); !loc.empty()) tip += " " + loc;
    bool root = std::find(o.roots.begin(), o.roots.end(), s) != o.roots.end() || (o.roots.empty() && s == h.root);
    std::fprintf(out, "  n%d [label=%s, shape=%s, tooltip=%s%s];\n", s, dot_quoted(h.display_name(s)).c_str(),
                 shape(h.symbols[s].kind), dot_quoted(tip).c_str(), root ? ", style=bold" : "");
  }
  // References come from both lists: code outside functions appears only
  // in the referenced-by lists.
  std::set<std::pair<int, int>> edges;
  for (int s = 0; s < static_cast<int>(h.symbols.size()); ++s) {
    if (!in[s]) continue;
    for (int r : h.symbols[s].refs)
      if (in[r]) edges.insert({s, r});
    for (int r : h.symbols[s].refby)
      if (in[r]) edges.insert({r, s});
  }
  for (auto [from, to] : edges) std::fprintf(out, "  n%d -> n%d;\n", from, to);
  // Class records: members hang dotted from their class, a derived class
  // points to its base with a hollow arrow.
  for (int s = 0; s < static_cast<int>(h.symbols.size()); ++s) {
    if (!in[s] || h.symbols[s].class_info < 0) continue;
    const ClassInfo& c = h.classes[h.symbols[s].class_info];
    for (const ClassEdge& m : c.members)
      if (in[m.symbol]) std::fprintf(out, "  n%d -> n%d [style=dotted, arrowhead=none];\n", s, m.symbol);
    for (const ClassEdge& b : c.bases)
      if (in[b.symbol]) std::fprintf(out, "  n%d -> n%d [style=dashed, arrowhead=empty];\n", s, b.symbol);
  }
  std::fputs("}\n", out);
}

bool write_svg(const Hierarchy& h, const GraphOptions& o, const std::string& svg_name, std::string& error) {
  std::string dot = find_dot();
  if (dot.empty()) {
    error = "the Graphviz program 'dot' was not found along PATH";
    return false;
  }
  // dot must not take a name beginning with '-' for an option.
  std::string safe_svg = !svg_name.empty() && svg_name[0] == '-' ? "." + std::string(1, plat::path_separator()) + svg_name
                                                                 : svg_name;
  std::string dot_name = safe_svg + "." + std::to_string(plat::process_id()) + ".dot";
  std::FILE* f = plat::create_file_nofollow(dot_name, plat::OpenMode::WriteText);
  if (!f) {
    error = "cannot create " + dot_name + ": " + plat::last_error_text();
    return false;
  }
  write_dot(h, o, f);
  bool written = std::fflush(f) == 0 && !std::ferror(f);
  written = std::fclose(f) == 0 && written;
  if (!written) {
    error = "cannot write " + dot_name + ": " + plat::last_error_text();
    plat::delete_file(dot_name);
    return false;
  }
  plat::SpawnResult r = plat::spawn_program(dot, {"dot", "-Tsvg", "-o" + safe_svg, dot_name});
  plat::delete_file(dot_name);
  if (!r.started) {
    error = "cannot start " + dot + ": " + plat::error_text(r.error);
    return false;
  }
  if (r.exit_status != 0) {
    error = "dot ended with status " + std::to_string(r.exit_status);
    return false;
  }
  return true;
}

}  // namespace arbro
