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

struct Frame {
  int symbol;
  std::size_t next_child = 0;
  std::string prefix;  // branch lines for this frame's children
};

class TextTree {
 public:
  TextTree(const Hierarchy& h, const TextTreeOptions& o, std::FILE* out) : h_(h), o_(o), out_(out) {}

  void root(int s) {
    print_line("", s);
    if (!expand_here(s, 0)) return;
    std::vector<Frame> stack{{s, 0, ""}};
    on_path_.insert(s);
    while (!stack.empty()) {
      Frame& f = stack.back();
      const std::vector<int>& kids = children(h_, f.symbol, o_.direction);
      if (f.next_child == kids.size()) {
        on_path_.erase(f.symbol);
        stack.pop_back();
        continue;
      }
      int child = kids[f.next_child++];
      bool last = f.next_child == kids.size();
      std::string prefix = f.prefix;  // copied: push_back may move f
      int depth = static_cast<int>(stack.size());
      print_line(prefix + (last ? "`-- " : "|-- "), child);
      if (!expand_here(child, depth)) continue;
      on_path_.insert(child);
      stack.push_back({child, 0, prefix + (last ? "    " : "|   ")});
    }
  }

 void blank_line() {
    ++line_;
    std::fputc('\n', out_);
  }

 private:
  // Prints the line of `s` and its mark; remembers where it stands.
  void print_line(const std::string& branch, int s) {
    ++line_;
    std::string mark;
    const std::vector<int>& kids = children(h_, s, o_.direction);
    if (on_path_.count(s))
      mark = "(recursive)";
    else if (auto it = expanded_at_.find(s); it != expanded_at_.end() && !kids.empty())
      mark = "(see line " + std::to_string(it->second) + ")";
    pending_mark_ = mark;
    std::string loc = h_.location(s);
    std::fprintf(out_, "%s%s%s%s  %s%s%s", branch.c_str(), colour(kBold), h_.display_name(s).c_str(),
                 colour(kPlain), colour(kKindColour), kind_name(h_.symbols[s].kind), colour(kPlain));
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
