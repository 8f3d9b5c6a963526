// The interactive tree's rows: a flat list in display order, each row
// knowing its depth, so expanding inserts the children after a row and
// collapsing removes the rows deeper than it that follow.
#include "tree_view.h"

#include <algorithm>
#include <cctype>

namespace arbro {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TreeView::TreeView(const Hierarchy& h, std::vector<int> roots, Direction d)
    : h_(h), home_(roots), direction_(d) {
  reroot(std::move(roots), d);
}

void TreeView::reroot(std::vector<int> roots, Direction d) {
  direction_ = d;
  rows_.clear();
  for (int r : roots) rows_.push_back({r, 0});
  selected_ = 0;
  if (rows_.size() == 1 && can_expand(0)) expand(0);
}

void TreeView::move(int by) {
  if (rows_.empty()) return;
  selected_ = std::clamp(selected_ + by, 0, static_cast<int>(rows_.size()) - 1);
}

bool TreeView::can_expand(int row) const {
  const Row& r = rows_[row];
  return !r.expanded && !r.recursive && !children(h_, r.symbol, direction_).empty();
}

int TreeView::subtree_end(int row) const {
  int end = row + 1;
  while (end < static_cast<int>(rows_.size()) && rows_[end].depth > rows_[row].depth) ++end;
  return end;
}

void TreeView::expand(int row) {
  if (!can_expand(row)) return;
  // The path from the root to this row, for the recursion mark.
  std::vector<int> path{rows_[row].symbol};
  for (int i = row - 1, depth = rows_[row].depth; i >= 0 && depth > 0; --i)
    if (rows_[i].depth < depth) {
      path.push_back(rows_[i].symbol);
      depth = rows_[i].depth;
    }
  std::vector<Row> kids;
  for (int k : children(h_, rows_[row].symbol, direction_)) {
    bool recursive = std::find(path.begin(), path.end(), k) != path.end();
    kids.push_back({k, rows_[row].depth + 1, false, recursive});
  }
  rows_[row].expanded = true;
  rows_.insert(rows_.begin() + row + 1, kids.begin(), kids.end());
}

void TreeView::collapse(int row) {
  if (!rows_[row].expanded) return;
  int end = subtree_end(row);
  rows_.erase(rows_.begin() + row + 1, rows_.begin() + end);
  rows_[row].expanded = false;
  if (selected_ > row && selected_ < end) selected_ = row;
  else if (selected_ >= end) selected_ -= end - row - 1;
}

void TreeView::collapse_or_parent() {
  if (rows_.empty()) return;
  if (rows_[selected_].expanded) {
    collapse(selected_);
    return;
  }
  for (int i = selected_ - 1; i >= 0; --i)
    if (rows_[i].depth < rows_[selected_].depth) {
      selected_ = i;
      return;
    }
}

void TreeView::switch_direction() {
  if (rows_.empty()) return;
  reroot({selected_symbol()}, direction_ == Direction::Callees ? Direction::Callers : Direction::Callees);
}

void TreeView::home() { reroot(home_, Direction::Callees); }

bool TreeView::search(const std::string& text) {
  if (text.empty() || h_.symbols.empty()) return false;
  std::string want = lower(text);
  int n = static_cast<int>(h_.symbols.size());
  int start = rows_.empty() ? 0 : selected_symbol() + 1;
  for (int k = 0; k < n; ++k) {
    int s = (start + k) % n;
    if (lower(h_.symbols[s].name).find(want) == std::string::npos) continue;
    reroot({s}, direction_);
    return true;
  }
  return false;
}

int listing_entry(const std::vector<std::string>& lines, const Hierarchy& h, int s) {
  const Symbol& sym = h.symbols[s];
  // Qualified name styles begin the entry with "Container::name".
  std::vector<std::string> heads{sym.name};
  if (!sym.container.empty()) heads.insert(heads.begin(), sym.container + "::" + sym.name);
  auto ends_name = [](const std::string& l, std::size_t at) {
    char next = at < l.size() ? l[at] : ' ';
    return next == '(' || next == ',' || next == ' ' || next == '\r';
  };
  for (const std::string& head : heads)
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].compare(0, head.size(), head) == 0 && ends_name(lines[i], head.size()))
        return static_cast<int>(i);
  // Name styles that put the type first: the name after a blank on an
  // entry's first line (entries begin in column 1, uses are indented).
  for (const std::string& head : heads)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.empty() || l[0] == ' ') continue;
      for (std::size_t at = l.find(" " + head); at != std::string::npos; at = l.find(" " + head, at + 1))
        if (ends_name(l, at + 1 + head.size())) return static_cast<int>(i);
    }
  return -1;
}

}  // namespace arbro
