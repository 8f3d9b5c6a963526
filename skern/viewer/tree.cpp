// The text tree: a depth-first walk with an explicit stack (call chains
// can be deeper than the machine stack), branch lines drawn in ASCII.
#include "tree.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace arbro {
namespace {

// Terminal colours of the text tree (only when standard output is a
// terminal).
constexpr const char* kBold = "\033[1m";
constexpr const char* kKindColour = "\033[36m";
constexpr const char* kMarkColour = "\033[33m";
constexpr const char* kPlain = "\033[0m";

// Branch columns drawn at most; a deeper line shows its depth instead of
// the columns above these, so a line stays short however deep the chain.
constexpr std::size_t kDrawnLevels = 32;
constexpr std::size_t kColumnWidth = 4;

struct Frame {
  int symbol;
  std::size_t next_child = 0;
};

class TextTree {
 public:
  TextTree(const Hierarchy& h, const TextTreeOptions& o, std::FILE* out) : h_(h), o_(o), out_(out) {}

  void root(int s) {
    print_line(s, 0, false);
    if (!expand_here(s, 0)) return;
    std::vector<Frame> stack{{s, 0}};
    on_path_.insert(s);
    columns_.clear();
    while (!stack.empty()) {
      Frame& f = stack.back();
      const std::vector<int>& kids = children(h_, f.symbol, o_.direction);
      if (f.next_child == kids.size()) {
        on_path_.erase(f.symbol);
        stack.pop_back();
        if (!columns_.empty()) columns_.resize(columns_.size() - kColumnWidth);
        continue;
      }
      int child = kids[f.next_child++];
      bool last = f.next_child == kids.size();
      int depth = static_cast<int>(stack.size());
      print_line(child, depth, last);
      if (!expand_here(child, depth)) continue;
      on_path_.insert(child);
      columns_ += last ? "    " : "|   ";
      stack.push_back({child, 0});
    }
  }

 void blank_line() {
    ++line_;
    std::fputc('\n', out_);
  }

 private:
  // The branch lines before a symbol at `depth` (0 for a root).
  void print_branch(int depth, bool last) {
    if (depth == 0) return;
    std::size_t levels = columns_.size() / kColumnWidth;
    std::size_t from = 0;
    if (levels > kDrawnLevels) {
      from = (levels - kDrawnLevels) * kColumnWidth;
      std::fprintf(out_, "[%d] ", depth);
    }
    std::fwrite(columns_.data() + from, 1, columns_.size() - from, out_);
    std::fputs(last ? "`-- " : "|-- ", out_);
  }

  // Prints the line of `s` and its mark; remembers where it stands.
  void print_line(int s, int depth, bool last) {
    ++line_;
    std::string mark;
    const std::vector<int>& kids = children(h_, s, o_.direction);
    if (on_path_.count(s))
      mark = "(recursive)";
    else if (auto it = expanded_at_.find(s); it != expanded_at_.end() && !kids.empty())
      mark = "(see line " + std::to_string(it->second) + ")";
    pending_mark_ = mark;
    print_branch(depth, last);
    std::string loc = h_.location(s);
    std::fprintf(out_, "%s%s%s  %s%s%s", colour(kBold), h_.display_name(s).c_str(), colour(kPlain),
                 colour(kKindColour), kind_name(h_.symbols[s].kind), colour(kPlain));
    if (!loc.empty()) std::fprintf(out_, "  %s", loc.c_str());
    if (!mark.empty()) std::fprintf(out_, "  %s%s%s", colour(kMarkColour), mark.c_str(), colour(kPlain));
  }

  // Ends the current line; true when its children are to be printed.
  bool expand_here(int s, int depth) {
    const std::vector<int>& kids = children(h_, s, o_.direction);
    bool expand = pending_mark_.empty() && !kids.empty();
    if (expand && o_.depth >= 0 && depth >= o_.depth) {
      std::fprintf(out_, "  %s[...]%s", colour(kMarkColour), colour(kPlain));
      expand = false;
    }
    std::fputc('\n', out_);
    if (expand) expanded_at_.emplace(s, line_);
    return expand;
  }

  const char* colour(const char* c) const { return o_.colour ? c : ""; }

  const Hierarchy& h_;
  const TextTreeOptions& o_;
  std::FILE* out_;
  long line_ = 0;
  std::string pending_mark_;
  std::string columns_;  // branch columns of the current path
  std::unordered_map<int, long> expanded_at_;
  std::unordered_set<int> on_path_;
};

}  // namespace

const std::vector<int>& children(const Hierarchy& h, int s, Direction d) {
  return d == Direction::Callees ? h.symbols[s].refs : h.symbols[s].refby;
}

void print_text_tree(const Hierarchy& h, const TextTreeOptions& o, std::FILE* out) {
  TextTree t(h, o, out);
  for (std::size_t i = 0; i < o.roots.size(); ++i) {
    if (i) t.blank_line();
    t.root(o.roots[i]);
  }
}

}  // namespace arbro
