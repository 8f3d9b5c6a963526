// The state of the interactive tree, apart from drawing it: the visible
// rows, expanding and collapsing, the direction (callees or callers),
// re-rooting, search by name and the symbol's entry in the listing.
#pragma once

#include <string>
#include <vector>

#include "hierarchy.h"
#include "tree.h"

namespace arbro {

struct Row {
  int symbol;
  int depth;
  bool expanded = false;
  bool recursive = false;  // the symbol is its own ancestor on this row's path
};

class TreeView {
 public:
  TreeView(const Hierarchy& h, std::vector<int> roots, Direction d);

  const std::vector<Row>& rows() const { return rows_; }
  int selected() const { return selected_; }
  Direction direction() const { return direction_; }
  int selected_symbol() const { return rows_.empty() ? -1 : rows_[selected_].symbol; }

  void move(int by);  // clamps to the rows
  bool can_expand(int row) const;
  void expand(int row);
  void collapse(int row);
  // Left: collapse an expanded row, else select its parent.
  void collapse_or_parent();
  // The selected symbol becomes the only root, in the other direction.
  void switch_direction();
  // The original roots again, callees below.
  void home();
  // Makes the next symbol after the selected one (in table order) whose
  // name contains `text` (any case) the root; false when there is none.
  bool search(const std::string& text);

 private:
  void reroot(std::vector<int> roots, Direction d);
  int subtree_end(int row) const;

  const Hierarchy& h_;
  std::vector<int> home_;
  Direction direction_;
  std::vector<Row> rows_;
  int selected_ = 0;
};

// The line (0-based) of `s`'s entry in a cross-reference listing: the first
// line that begins, in column 1, with the symbol's name followed by "(",
// ",", a blank or the line end. -1 when there is none.
int listing_entry(const std::vector<std::string>& lines, const Hierarchy& h, int s);

}  // namespace arbro
