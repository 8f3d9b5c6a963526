// End-to-end runs of the real programs: skern -xx starts skern2, which
// writes the .hie file and starts the real arbro; and arbro run by hand in
// each of its output forms, on .hie files skern2 wrote. Each test works in
// a fresh directory with the built programs as the only PATH entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "record_writer.h"
#include "skern_e2e.h"

namespace fs = std::filesystem;
using skern_e2e::EnvChanges;
using skern_e2e::read_text;
using skern_e2e::RunResult;
using skern_e2e::write_file;
using skern2_test::RecordWriter;

namespace {

// main -> helper, g, TWICE; helper -> g, leaf, main; leaf -> helper;
// orphan alone; class Widget with its member draw.
RecordWriter call_graph() {
  RecordWriter w;
  w.module(0, "main.c")
      .rec(16, 2, 1, "helper#int#void}")
      .rec(32, 3, 2, "g#int")
      .rec(33, 4, 8, "TWICE#<1>*2")
      .rec(18, 5, 3, "main#int#void}")
      .rec(20, 6, 1)
      .rec(81, 7, 2)
      .rec(112, 7, 8)
      .rec(19, 8, 3)
      .rec(18, 10, 1)
      .rec(80, 11, 2)
      .rec(20, 12, 4, "leaf#void#void}")
      .rec(20, 12, 3)
      .rec(19, 13, 1)
      .rec(18, 15, 4)
      .rec(20, 15, 1)
      .rec(19, 16, 4)
      .rec(18, 20, 5, "orphan#void#void}")
      .rec(19, 21, 5)
      .rec(56, 25, 6, "Widget#")
      .rec(161, 25, 0)
      .rec(16, 26, 7, "draw#void#}const")
      .rec(57, 27, 6);
  return w;
}

const char* const kMainTree =
    "main()  function  main.c:5\n"
    "|-- helper()  function  main.c:10\n"
    "|   |-- g  variable  main.c:3\n"
    "|   |-- leaf()  function  main.c:15\n"
    "|   |   `-- helper()  function  main.c:10  (recursive)\n"
    "|   `-- main()  function  main.c:5  (recursive)\n"
    "|-- g  variable  main.c:3\n"
    "`-- TWICE  macro  main.c:4\n";

class ArbroRun : public skern_e2e::ChainTest {
 protected:
  ArbroRun() : ChainTest("arbro_e2e_") {}

  void SetUp() override {
    ChainTest::SetUp();
    write_file(work() / "talmond.how", "hierarchy = yes\n");
  }

  // Runs a program of the build in work/; `path` replaces the PATH of the
  // run (the built programs).
  RunResult run(const std::string& name, const std::vector<std::string>& args,
                std::optional<std::string> path = std::nullopt) {
    EnvChanges env = {{"NO_COLOR", std::nullopt}};
    if (path) env["PATH"] = *path;
    return run_program(program(name), args, env);
  }

  // skern2 writes main.hie from the records of call_graph().
  void make_hie(std::vector<std::string> options = {"-tb"}) {
    ASSERT_TRUE(call_graph().save((work() / "prog.xie").string()));
    options.push_back("-xxprog");
    RunResult r = run("skern", options);
    ASSERT_NE(r.out.find("main.hie has been built"), std::string::npos) << r.out;
  }

};

TEST_F(ArbroRun, SkernStartsTheViewerOnTheHierarchy) {
  ASSERT_TRUE(call_graph().save((work() / "prog.xie").string()));
  // Listing, hierarchy and viewer; standard output is a file, so arbro
  // prints the text tree from the root named with -tf.
  RunResult r = run("skern", {"-ty", "-tfmain", "-xxprog"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;  // the viewer's status
  EXPECT_NE(r.out.find(std::string("main.hie has been built\n")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kMainTree), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(work() / "main.lst"));
}

// The whole chain on the example project: skern -> skern1 -> skern2 -> arbro.
TEST_F(ArbroRun, ExampleProjectThroughTheWholeChain) {
  for (const char* f : {"hello.c", "hello.h", "util.c", "talmond.how"})
    fs::copy_file(fs::path(ARBRO_EXAMPLE_DIR) / f, work() / f, fs::copy_options::overwrite_existing);
  RunResult r = run("skern", {"-ty", "hello.c", "util.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("hello.hie has been built\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("main()  function  hello.c:12\n"
                       "|-- greet()  function  hello.c:6\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("|   |-- print_line()  function  util.c:4\n"), std::string::npos) << r.out;
}

TEST_F(ArbroRun, TextTreeByHand) {
  make_hie();
  RunResult r = run("arbro", {"--text", "--root", "main", "main.hie"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kMainTree);
  // Without --root: the file's root (the one uncalled function); standard
  // output is not a terminal, so no option is needed for the text.
  r = run("arbro", {"main.hie"});
  EXPECT_EQ(r.out, "orphan()  function  main.c:20\n");
  r = run("arbro", {"--callers", "--depth", "1", "--root", "helper", "main.hie"});
  EXPECT_EQ(r.out,
            "helper()  function  main.c:10\n"
            "|-- main()  function  main.c:5  [...]\n"
            "`-- leaf()  function  main.c:15  [...]\n");
}

TEST_F(ArbroRun, DotOfTheWholeGraphAndOfASubtree) {
  make_hie();
  RunResult r = run("arbro", {"--dot", "main.hie"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("digraph hierarchy {\n", 0), 0u) << r.out;
  // Node ids are table positions: find them by their labels.
  auto id = [&](const std::string& dot, const std::string& label) {
    std::size_t at = dot.find("[label=\"" + label + "\"");
    if (at == std::string::npos) return std::string("?");
    std::size_t start = dot.rfind("  n", at) + 2;
    return dot.substr(start, at - 1 - start);
  };
  std::string main = id(r.out, "main()"), helper = id(r.out, "helper()");
  EXPECT_NE(r.out.find("  " + main + " -> " + helper + ";\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  " + helper + " -> " + main + ";\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  " + id(r.out, "Widget") + " -> " + id(r.out, "Widget::draw()") +
                       " [style=dotted, arrowhead=none];\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("[label=\"orphan()\", shape=box, tooltip=\"function main.c:20\", style=bold]"),
            std::string::npos)
      << r.out;
  // Callers of leaf, one level: leaf and helper only.
  r = run("arbro", {"--dot", "--callers", "--depth", "1", "--root", "leaf", "main.hie"});
  EXPECT_NE(r.out.find("[label=\"helper()\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[label=\"main()\""), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '>'), 2) << r.out;  // helper <-> leaf
}

#ifdef ARBRO_TEST_DOT_DIR
TEST_F(ArbroRun, SvgThroughGraphviz) {
  make_hie();
  RunResult r = run("arbro", {"--svg", "calls.svg", "--root", "main", "main.hie"},
                    bin_ + plat::list_separator() + ARBRO_TEST_DOT_DIR);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string svg = read_text(work() / "calls.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos) << svg.substr(0, 200);
  EXPECT_NE(svg.find(">helper()</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">orphan()</text>"), std::string::npos);  // not below main
  // The DOT file it went through is gone.
  for (const auto& e : fs::directory_iterator(work())) EXPECT_NE(e.path().extension(), ".dot") << e.path();
}
#endif

TEST_F(ArbroRun, HtmlPageIsSelfContained) {
  make_hie();
  RunResult r = run("arbro", {"--html", "calls.html", "main.hie"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string page = read_text(work() / "calls.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("[\"helper()\",\"function\",0,10,\"int(void)\","), std::string::npos);
  EXPECT_EQ(page.find("http://"), std::string::npos);
  EXPECT_EQ(page.find("https://"), std::string::npos);
  EXPECT_EQ(page.find(" src="), std::string::npos);
}

TEST_F(ArbroRun, ErrorsAndExitStatus) {
  make_hie();
  write_file(work() / "bad.hie", std::string("\xFF\xB7\x01\x00", 4));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of standard error
  } cases[] = {
      {{"missing.hie"}, 1, "arbro: missing.hie: cannot open: "},
      {{"bad.hie"}, 1, "arbro: bad.hie: damaged .hie file: file ends inside the heading\n"},
      {{"prog.xie"}, 1, "arbro: prog.xie: not a .hie file"},
      {{"--root", "nobody", "main.hie"}, 1, "arbro: no symbol named 'nobody' in main.hie\n"},
      {{"--html", "no/such/dir/x.html", "main.hie"}, 1, "arbro: cannot create no/such/dir/x.html: "},
      {{"--bogus", "main.hie"}, 2, "arbro: unknown option '--bogus'\nTry 'arbro --help' for more information.\n"},
      {{}, 2, "arbro: no .hie file given\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run("arbro", c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // SVG without Graphviz's dot along PATH.
  fs::create_directories(root_ / "empty");
  RunResult r = run("arbro", {"--svg", "none.svg", "main.hie"}, (root_ / "empty").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "arbro: cannot draw none.svg: the Graphviz program 'dot' was not found along PATH\n");
  r = run("arbro", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: arbro [OPTION]... FILE.hie\n", 0), 0u) << r.out;
  r = run("arbro", {"--version"});
  EXPECT_EQ(r.out, "arbro 1.0\n");
}

}  // namespace
