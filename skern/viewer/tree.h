// Walking the hierarchy as a tree: the children of a symbol in either
// direction, and the text tree printed when arbro does not run
// interactively.
#pragma once

#include <cstdio>
#include <vector>

#include "hierarchy.h"

namespace arbro {

enum class Direction { Callees, Callers };

// What a symbol references (callees) or who references it (callers).
const std::vector<int>& children(const Hierarchy& h, int s, Direction d);

struct TextTreeOptions {
  std::vector<int> roots;
  Direction direction = Direction::Callees;
  int depth = -1;  // levels below a root; -1 for no limit
  bool colour = false;
};

// Prints the tree of each root. A symbol is expanded the first time it is
// reached; later it is printed with "(see line N)", the line where it was
// expanded, and a symbol that is its own ancestor with "(recursive)", so
// every edge is printed once and cycles end. Children cut off by the depth
// limit are shown as "[...]". Lines deeper than 32 levels begin with their
// depth in brackets and draw only the 32 branch columns nearest to them.
void print_text_tree(const Hierarchy& h, const TextTreeOptions& o, std::FILE* out);

}  // namespace arbro
