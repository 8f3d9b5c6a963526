// Fuzz target: the .hie reader over arbitrary bytes, then every output
// form over what it accepted (a damaged file must never crash or hang the
// viewer).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "graphviz.h"
#include "hie_reader.h"
#include "html.h"
#include "tree.h"
#include "tree_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  arbro::Hierarchy h;
  std::string error;
  if (!arbro::read_hie(std::string_view(reinterpret_cast<const char*>(data), size), h, error)) return 0;
  std::vector<int> roots = h.default_roots();
  arbro::print_text_tree(h, {roots, arbro::Direction::Callees, -1, false}, sink);
  arbro::print_text_tree(h, {roots, arbro::Direction::Callers, 3, false}, sink);
  arbro::write_dot(h, {}, sink);
  std::string page = arbro::html_page(h, roots, "fuzz");
  std::fwrite(page.data(), 1, page.size(), sink);
  if (!roots.empty()) {
    arbro::TreeView v(h, roots, arbro::Direction::Callees);
    for (int i = 0; i < 8 && i < static_cast<int>(v.rows().size()); ++i) v.expand(i);
    v.switch_direction();
    v.search("a");
  }
  return 0;
}
