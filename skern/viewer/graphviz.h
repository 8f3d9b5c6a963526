// Graphviz output: the graph in the DOT language, whole or as the
// neighbourhood of some symbols, and SVG drawn by Graphviz's `dot` program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hierarchy.h"

namespace arbro {

struct GraphOptions {
  std::vector<int> roots;  // empty: the whole graph
  bool callees = true;     // with roots: follow what they reference
  bool callers = false;    // with roots: follow who references them
  int depth = -1;          // levels from the roots; -1 for no limit
};

// Writes the graph as DOT; an edge points from a symbol to what it
// references; class members and base classes are drawn with their own
// edge styles.
void write_dot(const Hierarchy& h, const GraphOptions& o, std::FILE* out);

// Writes the graph as SVG into `svg_name` through the `dot` program found
// along PATH; false with `error` set when that fails.
bool write_svg(const Hierarchy& h, const GraphOptions& o, const std::string& svg_name, std::string& error);

}  // namespace arbro
