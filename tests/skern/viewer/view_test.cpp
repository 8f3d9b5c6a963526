// The views of a hierarchy: the text tree, the interactive tree's rows,
// the listing entry of a symbol, and the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hie_image.h"
#include "hie_reader.h"
#include "options.h"
#include "platform/process.h"
#include "tree.h"
#include "tree_view.h"

namespace fs = std::filesystem;
using arbro::Direction;
using arbro::Hierarchy;

namespace {

// Binary mode keeps line ends as written, so comparisons are byte for byte. A file that can't be
// opened reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loads the same call_graph.hie anew for each test, so every symbol, line number and row order
// expected below is tied to that file's contents.
class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here makes gtest skip the test body, so no test runs on a half-read
    // hierarchy.
    std::string error;
    ASSERT_TRUE(arbro::read_hie_file(std::string(ARBRO_FIXTURES_DIR) + "/call_graph.hie", h_, error)) << error;
  }
  // Takes the first match. An unknown name makes at(0) throw, which fails the test instead of
  // passing on a bad index.
  int symbol(const char* name) { return h_.find(name).at(0); }

  std::string text_tree(const char* root, Direction d, int depth = -1) { return text_tree(h_, symbol(root), d, depth); }
  // Static, with the hierarchy as a parameter, so a test can print one it built itself. The text
  // goes through a temporary file because print_text_tree writes to a FILE*. A depth of -1 sets no
  // limit.
  static std::string text_tree(const Hierarchy& h, int root, Direction d, int depth = -1) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // output. Calls within one process can share the name, as each removes the file when done.
    fs::path out = fs::temp_directory_path() / ("arbro_view_" + std::to_string(plat::process_id()));
    std::FILE* f = std::fopen(out.string().c_str(), "wb");
    arbro::print_text_tree(h, {{root}, d, depth, false}, f);
    // Must come before slurp: until the close, part of the text may still sit in the stream's
    // buffer.
    std::fclose(f);
    std::string text = slurp(out);
    fs::remove(out);
    return text;
  }

  // Flattens the visible rows, two spaces per depth level and " @" for a recursive one. Positions
  // in the result equal the row numbers that selected(), expand() and can_expand() use.
  std::vector<std::string> rows(const arbro::TreeView& v) {
    std::vector<std::string> out;
    for (const arbro::Row& r : v.rows())
      out.push_back(std::string(2 * r.depth, ' ') + h_.display_name(r.symbol) + (r.recursive ? " @" : ""));
    return out;
  }

  Hierarchy h_;
};

TEST_F(Views, TextTreeShowsEachEdgeOnceAndMarksCycles) {
  EXPECT_EQ(text_tree("main", Direction::Callees),
            "main()  function  main.c:5\n"
            "|-- helper()  function  main.c:10\n"
            "|   |-- g  variable  main.c:3\n"
            "|   |-- leaf()  function  main.c:15\n"
            "|   |   `-- helper()  function  main.c:10  (recursive)\n"
            "|   `-- main()  function  main.c:5  (recursive)\n"
            "|-- g  variable  main.c:3\n"
            "`-- TWICE  macro  main.c:4\n");
  // A symbol met again off its path is not expanded twice.
  EXPECT_EQ(text_tree("g", Direction::Callers),
            "g  variable  main.c:3\n"
            "|-- main()  function  main.c:5\n"
            "|   `-- helper()  function  main.c:10\n"
            "|       |-- main()  function  main.c:5  (recursive)\n"
            "|       `-- leaf()  function  main.c:15\n"
            "|           `-- helper()  function  main.c:10  (recursive)\n"
            "`-- helper()  function  main.c:10  (see line 3)\n");
  // With the limit at 1, helper() has callees left out and ends in [...], while g and TWICE have
  // none and stay unmarked.
  EXPECT_EQ(text_tree("main", Direction::Callees, 1),
            "main()  function  main.c:5\n"
            "|-- helper()  function  main.c:10  [...]\n"
            "|-- g  variable  main.c:3\n"
            "`-- TWICE  macro  main.c:4\n");
  EXPECT_EQ(text_tree("main", Direction::Callees, 0), "main()  function  main.c:5  [...]\n");
}

// A call chain 40 deep: lines keep at most 32 branch columns.
TEST_F(Views, DeepChainsKeepLinesShort) {
  arbro_test::HieImage im;
  im.bucket_size = 40;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (std::uint32_t n = 1; n <= 40; ++n) {
    // Each node refers to the next number before that node exists; the last gets 0, no references,
    // which ends the chain.
    std::uint32_t refs = n < 40 ? im.edge(n + 1) : 0;
    // A hex escape takes in every hex digit that follows. These end correctly because 'v' and '}'
    // are not hex digits; text starting with a to f would need a split literal.
    pairs.push_back({n, im.node("f" + std::to_string(n) + "\x03void\x03}", refs)});
  }
  im.heads = {{0, im.bucket(pairs)}};
  Hierarchy h;
  std::string error;
  ASSERT_TRUE(arbro::read_hie(im.bytes(), h, error)) << error;
  std::istringstream lines(text_tree(h, h.find("f1").at(0), Direction::Callees));
  std::vector<std::string> all;
  for (std::string l; std::getline(lines, l);) all.push_back(l);
  // Fatal, since the checks below index up to all[39].
  ASSERT_EQ(all.size(), 40u);
  // Entry i holds f(i+1) at depth i, with i - 1 columns of four characters before its branch. f34
  // at depth 33 thus needs exactly 32, the last depth that fits.
  EXPECT_EQ(all[33], std::string(32 * 4, ' ') + "`-- f34()  function  m.c:1");
  // Depth 34 would need 33 columns. The indent stays at 32 and the real depth goes in front in
  // brackets.
  EXPECT_EQ(all[34], "[34] " + std::string(32 * 4, ' ') + "`-- f35()  function  m.c:1");
  EXPECT_EQ(all[39], "[39] " + std::string(32 * 4, ' ') + "`-- f40()  function  m.c:1");
}

TEST_F(Views, InteractiveTreeExpandsCollapsesAndSwitches) {
  arbro::TreeView v(h_, {symbol("main")}, Direction::Callees);
  // A single root opens expanded.
  EXPECT_EQ(rows(v), (std::vector<std::string>{"main()", "  helper()", "  g", "  TWICE"}));
  // The selection starts on row 0, so this reaches helper().
  v.move(1);
  v.expand(v.selected());
  EXPECT_EQ(rows(v), (std::vector<std::string>{"main()", "  helper()", "    g", "    leaf()", "    main() @",
                                               "  g", "  TWICE"}));
  EXPECT_FALSE(v.can_expand(4));  // the recursion is not opened again
  v.move(2);
  v.expand(v.selected());  // leaf -> helper, marked
  // The new row goes in right below leaf() on row 3, pushing the recursive main() from row 4 to
  // row 5.
  EXPECT_EQ(rows(v)[4], "      helper() @");
  // Left on an unexpanded row goes to its parent; on an expanded one it
  // collapses, and the selection stays on the row.
  v.move(-1);
  // The selection is on g, row 2, which is not expanded, so it moves up to helper(). The second
  // call finds helper() expanded and closes it, together with the opened leaf() inside.
  v.collapse_or_parent();
  EXPECT_EQ(h_.display_name(v.selected_symbol()), "helper()");
  v.collapse_or_parent();
  EXPECT_EQ(rows(v), (std::vector<std::string>{"main()", "  helper()", "  g", "  TWICE"}));
  EXPECT_EQ(v.selected(), 1);
  // Callers of the selected symbol; then back home.
  v.switch_direction();
  EXPECT_EQ(v.direction(), Direction::Callers);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"helper()", "  main()", "  leaf()"}));
  v.move(5);
  EXPECT_EQ(v.selected(), 2);  // clamped
  // Restores both the first root and the first direction, whatever row was selected.
  v.home();
  EXPECT_EQ(v.direction(), Direction::Callees);
  EXPECT_EQ(rows(v)[0], "main()");
}

TEST_F(Views, SearchMakesTheNextMatchTheRoot) {
  arbro::TreeView v(h_, {symbol("main")}, Direction::Callees);
  // Matching ignores case and accepts part of a name: "LEA" finds leaf().
  ASSERT_TRUE(v.search("LEA"));
  EXPECT_EQ(rows(v), (std::vector<std::string>{"leaf()", "  helper()"}));
  // Matches come in turn, wrapping around.
  std::vector<std::string> seen;
  for (int i = 0; i < 3 && v.search("e"); ++i) seen.push_back(h_.display_name(v.selected_symbol()));
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_FALSE(v.search("nothing-like-it"));
  EXPECT_EQ(h_.display_name(v.selected_symbol()), seen[2]);  // unchanged
}

TEST_F(Views, ListingEntryOfASymbol) {
  // Results are indexes into this vector, from 0. The entries test that "helperless" is not taken
  // for helper, that Widget::draw is found although its class follows the name, and that main is
  // found behind its return type. leaf is in the hierarchy but has no entry, hence -1.
  std::vector<std::string> lines = {"Page 1      Cross Reference Table",
                                    "",
                                    "g, int             3#     7=    11",
                                    "helper(void), returns int 2#     6     10!    15",
                                    "                   helperless 12",
                                    "draw() const in class Widget, returns void    26#",
                                    "int main(void)     5!    12"};
  struct Case {
    const char* symbol;
    int line;
  } cases[] = {{"g", 2}, {"helper", 3}, {"Widget::draw", 5}, {"main", 6}, {"leaf", -1}};
  for (const Case& c : cases) EXPECT_EQ(arbro::listing_entry(lines, h_, symbol(c.symbol)), c.line) << c.symbol;
}

TEST(Options, CommandLines) {
  // Arguments in the skern2 style keep their quotes, which the parser strips, and may start with
  // '/' instead of '-'. In direct use a value may follow '=' or be the next argument, so the "-1"
  // after --depth is read as its value and then refused.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // On success this must equal "hie_file|listing|skern2", with the last part empty in direct
    // use. On failure it need only occur somewhere in the error text.
    std::string check;  // error part, or a summary of what was parsed
  } cases[] = {
      // As skern2 starts the viewer.
      {{"\"main.hie\"", "-l$+", "\"-omain.lst\"", "-lb", "-lr2", "\"-hmy settings\"", "-.0x10", "-tr"}, true,
       "main.hie|main.lst|skern2"},
      {{"\"main.hie\"", "-l$"}, true, "main.hie||skern2"},
      {{"\"main.hie\"", "/l$+", "\"/oout.lst\"", "/sps"}, true, "main.hie|out.lst|skern2"},
      {{"\"main.hie\"", "-l$", "-lq"}, false, "unexpected option '-lq' from skern2"},
      {{"\"main.hie\"", "-l$", "main.c"}, false, "unexpected argument 'main.c' from skern2"},
      // Direct use.
      {{"--text", "x.hie"}, true, "x.hie||"},
      {{"--svg", "out.svg", "--root", "main", "--depth=2", "x.hie"}, true, "x.hie||"},
      {{"x.hie", "--html"}, false, "option '--html' needs a value"},
      {{"--dot", "--text", "x.hie"}, false, "'--text' cannot be combined"},
      {{"--depth", "-1", "x.hie"}, false, "--depth takes a whole number"},
      {{"--depth", "two", "x.hie"}, false, "--depth takes a whole number"},
      {{"--frobnicate", "x.hie"}, false, "unknown option '--frobnicate'"},
      {{"--text=yes", "x.hie"}, false, "takes no value"},
      {{"a.hie", "b.hie"}, false, "more than one .hie file"},
      {{}, false, "no .hie file given"},
      {{"--help"}, true, "||"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so no value parsed earlier can leak into the next.
    arbro::Options o;
    std::string error;
    bool ok = arbro::parse_options(c.args, o, error);
    // Labels a failure with the first two arguments; the empty case is handled apart because
    // args[0] would not exist.
    std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    ASSERT_EQ(ok, c.ok) << what << ": " << error;
    if (ok)
      EXPECT_EQ(o.hie_file + "|" + o.listing + "|" + (o.from_skern2 ? "skern2" : ""), c.check) << what;
    else
      EXPECT_NE(error.find(c.check), std::string::npos) << what << ": " << error;
  }
  arbro::Options o;
  std::string error;
  ASSERT_TRUE(arbro::parse_options({"--svg=g.svg", "--callers", "--depth", "3", "--root", "W::f", "x.hie"}, o, error));
  // The single --svg option sets both the mode and the output name.
  EXPECT_EQ(o.mode, arbro::Mode::Svg);
  EXPECT_EQ(o.output, "g.svg");
  EXPECT_TRUE(o.callers);
  EXPECT_EQ(o.depth, 3);
  EXPECT_EQ(o.root, "W::f");
  // Without '+' after l$ no listing was written: its name is not used.
  ASSERT_TRUE(arbro::parse_options({"\"m.hie\"", "-l$", "\"-om.lst\""}, o, error));
  EXPECT_EQ(o.listing, "");
}

}  // namespace
