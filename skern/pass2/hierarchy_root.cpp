// Choosing the hierarchy's root symbol: the -tf spec, else the only
// uncalled defined function, else main, else the head of the deepest call
// chain above the defined functions.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "hierarchy.h"
#include "hierarchy_layout.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "skern/diagnostics.h"

namespace skern2 {

using namespace hie;

namespace {

// The name, container and parameter text of a node, as a root spec names them.
struct SpecParts {
  std::string name, container, params;
};

SpecParts spec_parts(const HieGraph& g, std::uint32_t node) {
  SpecParts p;
  std::string t = g.node_text(node);
  std::size_t sep = t.find(kFieldSep);
  std::string head = t.substr(0, sep);
  std::size_t q = head.find(kQualSep);
  p.name = head.substr(0, q);
  if (q != std::string::npos) {
    std::string qual = head.substr(q + 1);
    std::size_t blank = qual.rfind(' ');
    p.container = blank == std::string::npos ? qual : qual.substr(blank + 1);
  }
  if (sep != std::string::npos) {
    std::string type = t.substr(sep + 1);
    std::size_t second = type.find(kFieldSep);
    if (second != std::string::npos) {
      p.params = expand_type(type.substr(second + 1));
      std::size_t brace = p.params.find('}');
      if (brace != std::string::npos) p.params.resize(brace);
    }
  }
  return p;
}

// Asks which of several matches of a spec is meant (default the first).
std::uint32_t ask_choice(const HieGraph& g, const std::vector<std::uint32_t>& matches,
                         const std::string& name, const std::string* container) {
  std::FILE* out = skern::message_out();
  auto shown = [&](std::uint32_t n) {
    return display_text(g.node_text(g.find_node(n)), 2, true, false, false, false);
  };
  if (container)
    std::fprintf(out, "Cannot uniquely identify %s. Will search for '%s' only.",
                 (*container + "::" + name).c_str(), name.c_str());
  else
    std::fprintf(out, "The symbol '%s' is ambiguous.", name.c_str());
  std::fputs(" The choices are:\n", out);
  for (std::size_t i = 0; i < matches.size(); ++i)
    std::fprintf(out, "%lu: %s\n", static_cast<unsigned long>(i + 1), shown(matches[i]).c_str());
  std::fputs("Enter the number of your choice (default = 1): ", out);
  std::fflush(out);
  std::string line;
  std::size_t choice = 1;
  if (plat::read_console_line(line)) {
    unsigned long v = std::strtoul(line.c_str(), nullptr, 10);
    if (v >= 1 && v <= matches.size()) choice = v;
  }
  std::uint32_t chosen = matches[choice - 1];
  std::fprintf(out, "%s will be used.\n", shown(chosen).c_str());
  return chosen;
}

}  // namespace

std::uint32_t HierarchyBuild::lookup_spec(std::string spec, bool& found) {
  found = false;
  std::replace(spec.begin(), spec.end(), ';', ',');
  std::uint32_t by_number = 0;
  std::size_t star = spec.rfind('*');
  if (star != std::string::npos && star + 1 < spec.size() &&
      spec.find_first_not_of("0123456789", star + 1) == std::string::npos) {
    by_number = static_cast<std::uint32_t>(std::strtoul(spec.c_str() + star + 1, nullptr, 10));
    spec.resize(star);
  }
  if (spec.size() >= 2 && spec.front() == '"' && spec.back() == '"') spec = spec.substr(1, spec.size() - 2);
  std::string params;
  bool have_params = false;
  std::size_t from = spec.rfind("operator(") != std::string::npos ? spec.rfind("operator(") + 9 : 0;
  std::size_t paren = spec.find('(', from);
  if (paren != std::string::npos) {
    have_params = true;
    params = spec.substr(paren + 1);
    if (!params.empty() && params.back() == ')') params.pop_back();
    spec.resize(paren);
  }
  std::string container;
  bool have_container = false;
  std::size_t colons = spec.rfind("::");
  if (colons != std::string::npos) {
    have_container = true;
    container = spec.substr(0, colons);
    spec = spec.substr(colons + 2);
  }
  if (by_number) {
    std::uint32_t node = graph_.find_node(by_number);
    if (node && spec_parts(graph_, node).name == spec) {
      found = true;
      return by_number;
    }
    std::fputs(skern::format_message(skern::Msg::U33, {spec, by_number}).c_str(), skern::message_out());
  }
  std::vector<std::uint32_t> matches;
  for (std::uint32_t n : graph_.numbers()) {
    SpecParts p = spec_parts(graph_, graph_.find_node(n));
    if (p.name != spec) continue;
    if (have_container && p.container != container) continue;
    if (have_params && p.params != params) continue;
    matches.push_back(n);
  }
  if (matches.empty()) return 0;
  found = true;
  if (matches.size() == 1) return matches.front();
  return ask_choice(graph_, matches, spec, have_container ? &container : nullptr);
}

// The head of the deepest call chain above the defined functions: from
// each defined function, in table order, the referencers are followed
// upwards, depth first in list order, never entering a node already on the
// path; the first node without referencers reached at a depth greater than
// any before is the head. Each node's deepest head above it is worked out
// once and kept, so the search is linear in the size of the graph (a walk
// that starts again at every function is exponential on layered graphs).
// Ctrl-Break stops it with the best head so far.
std::uint32_t HierarchyBuild::deepest_chain_head(const std::vector<std::uint32_t>& numbers) {
  struct Above {
    int depth = -1;         // depth of the deepest head above (-1: none)
    std::uint32_t head = 0;
    bool open = false;      // on the current path
    bool any = false;       // has a referencer other than code outside functions
    std::uint32_t edge = 0; // the next referenced-by edge to follow
    std::uint32_t number = 0;
    void consider(const Above& from) {
      if (from.depth >= 0 && from.depth + 1 > depth) {
        depth = from.depth + 1;
        head = from.head;
      }
    }
  };
  std::unordered_map<std::uint32_t, Above> done;
  std::vector<Above> path;
  auto enter = [&](std::uint32_t number, std::uint32_t node) {
    Above a;
    a.open = true;
    a.number = number;
    a.edge = graph_.first_edge(node, kNodeRefBy);
    path.push_back(a);
    done[number].open = true;
  };
  int best_depth = -1;
  std::uint32_t best = 0;
  for (std::uint32_t n : numbers) {
    if (plat::interrupt_requested()) break;
    std::uint32_t start = graph_.find_node(n);
    if (!graph_.defined_function(start)) continue;
    auto known = done.find(n);
    if (known == done.end()) {
      enter(n, start);
      while (!path.empty()) {
        Above& top = path.back();
        if (top.edge) {
          std::uint32_t by = graph_.edge_symbol(top.edge);
          top.edge = graph_.next_edge(top.edge);
          if (by == kNoFunc) continue;
          top.any = true;
          std::uint32_t node = graph_.find_node(by);
          if (!node) continue;
          auto seen = done.find(by);
          if (seen == done.end()) {
            enter(by, node);
          } else if (!seen->second.open) {
            top.consider(seen->second);
          }
          continue;
        }
        Above result = top;
        result.open = false;
        if (!result.any) {
          result.depth = 0;
          result.head = result.number;
        }
        path.pop_back();
        done[result.number] = result;
        if (!path.empty()) path.back().consider(result);
      }
      known = done.find(n);
    }
    if (known->second.depth > best_depth) {
      best_depth = known->second.depth;
      best = known->second.head;
    }
  }
  return best;
}

HierarchyBuild::Root HierarchyBuild::choose_root() {
  root_ = 0;
  std::FILE* out = skern::message_out();
  std::vector<std::uint32_t> numbers = graph_.numbers();
  bool from_tf = !run_.opt.root_symbol.empty();
  std::string spec;
  if (from_tf) {
    spec = run_.opt.root_symbol;
  } else {
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t n : numbers) {
      std::uint32_t node = graph_.find_node(n);
      if (graph_.defined_function(node) && graph_.first_edge(node, kNodeRefBy) == 0)
        candidates.push_back(n);
    }
    if (candidates.size() == 1) {
      root_ = candidates.front();
      return Root::Chosen;
    }
    skern::issue(skern::Msg::D1);
    spec = "main";
  }
  bool found = false;
  std::uint32_t r = lookup_spec(spec, found);
  // A main that is not a defined function counts as not found.
  if (found && !from_tf && !graph_.defined_function(graph_.find_node(r))) found = false;
  if (found) {
    root_ = r;
    return Root::Chosen;
  }
  skern::issue(skern::Msg::D2, {spec});
  if (from_tf) return Root::NotFound;
  std::fputs("searching for best root symbol - hit Ctrl-Break to shorten search", out);
  std::fflush(out);
  std::uint32_t best = deepest_chain_head(numbers);
  plat::clear_interrupt();
  if (!best)
    for (std::uint32_t n : numbers)
      if (graph_.defined_function(graph_.find_node(n))) best = n;
  std::fputs("\n", out);
  if (!best) {
    bool classes = std::any_of(numbers.begin(), numbers.end(), [&](std::uint32_t n) {
      return graph_.class_record(graph_.find_node(n), false) != 0;
    });
    if (classes) return Root::Chosen;  // a file of classes, without a root
    skern::issue(skern::Msg::D4);
    return Root::NoFunctions;
  }
  root_ = best;
  skern::issue(skern::Msg::D3, {graph_.node_name(graph_.find_node(best))});
  return Root::Chosen;
}

}  // namespace skern2
