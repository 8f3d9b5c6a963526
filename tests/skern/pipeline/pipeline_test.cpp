// The real chain skern -> skern1 -> skern2 in a fresh directory per test,
// with the built programs (and the default talmond.how and talmond.ps
// beside them) as the only PATH entry and the temporary directory of the
// run in TMP. The date in headings is fixed through TT_FIXED_TIME, so the
// listing is compared byte for byte with golden/ (TT_UPDATE_GOLDEN=1
// rewrites the golden files instead, for review by hand).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "skern_e2e.h"

namespace fs = std::filesystem;
using skern_e2e::names_in;
using skern_e2e::read_file;
using skern_e2e::read_text;
using skern_e2e::RunResult;
using skern_e2e::write_file;

namespace {

class Pipeline : public skern_e2e::ChainTest {
 protected:
  Pipeline() : ChainTest("skern_pipeline_") {}

  // The example project's sources, without its settings file: the default
  // talmond.how beside the programs applies.
  void copy_hello() {
    for (const char* f : {"hello.c", "hello.h", "util.c"})
      fs::copy_file(fs::path(PIPELINE_EXAMPLE_DIR) / f, work() / f);
  }

  RunResult skern(const std::vector<std::string>& args) { return run_program(program("skern"), args); }

  void expect_golden(const std::string& actual, const std::string& name, bool bytes = false) {
    skern_e2e::expect_golden(actual, fs::path(PIPELINE_GOLDEN_DIR) / name, bytes);
  }
};

using Names = std::vector<std::string>;

// skern hello.c util.c: one listing file, the pass-1 message about the
// missing system header in its error section, the header's macro, and no
// temporary file left anywhere.
TEST_F(Pipeline, ExampleProjectGivesTheListingAndLeavesNothingBehind) {
  copy_hello();
  RunResult r = skern({"hello.c", "util.c"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Module:  hello.c\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Module:  util.c\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SKERN complete."), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(work() / "hello.lst")) << r.out << r.err;
  expect_golden(read_text(work() / "hello.lst"), "hello.lst");
  EXPECT_EQ(names_in(work()), (Names{"hello.c", "hello.h", "hello.lst", "util.c"}));
  EXPECT_EQ(names_in(tmp()), Names{});
}

// skern -p: the preprocessed text on standard output, or in the -o file;
// no pass 2, no listing, and no temporary file left.
TEST_F(Pipeline, PreprocessedTextOfTheExample) {
  copy_hello();
  RunResult r = skern({"-p", "hello.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("/*lint -e725*/\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("int print_line(const char *text);"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SKERN complete."), std::string::npos) << r.out;
  EXPECT_EQ(names_in(tmp()), Names{});
  r = skern({"hello.c", "-p", "-opp.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string text = read_text(work() / "pp.txt");
  EXPECT_EQ(text.rfind("/*lint -e725*/\n", 0), 0u) << text;
  EXPECT_EQ(names_in(work()), (Names{"hello.c", "hello.h", "pp.txt", "util.c"}));
  EXPECT_EQ(names_in(tmp()), Names{});
}

// The example under the gcc profile the build installed: the C library's
// headers are read, no message, and the listing has no error section.
TEST_F(Pipeline, ExampleProjectUnderTheGccProfileHasNoErrorSection) {
  fs::path profile = fs::path(bin_) / "profile-gcc.lnt";
  if (!fs::exists(profile)) GTEST_SKIP() << "no gcc profile";
  copy_hello();
  RunResult r = skern({profile.string(), "hello.c", "util.c"});
  EXPECT_EQ(r.out.find("U38/"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SKERN complete."), std::string::npos) << r.out;
  std::string listing = read_text(work() / "hello.lst");
  EXPECT_NE(listing.find("/stdio.h"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("errors were encountered"), std::string::npos) << listing;
  EXPECT_NE(listing.find("HELLO_H, macro"), std::string::npos) << listing;
}

// Which temporary files stay: none normally, the records and both option
// files under DiagnosticsMask bit 0x01, the records as <base>.xie under -xs.
TEST_F(Pipeline, TemporaryFilesStayOnlyWhenAskedFor) {
  struct Case {
    std::vector<std::string> options;
    Names tmp, work_extra;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{"-.1"}, {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"}, {}},
      {{"-xs"}, {}, {"hello.xie"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "(none)" : c.options[0]);
    fs::remove_all(work());
    fs::remove_all(tmp());
    fs::create_directories(work());
    fs::create_directories(tmp());
    copy_hello();
    std::vector<std::string> args = c.options;
    args.push_back("hello.c");
    RunResult r = skern(args);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(names_in(tmp()), c.tmp);
    Names expected = {"hello.c", "hello.h", "hello.lst", "util.c"};
    expected.insert(expected.end(), c.work_extra.begin(), c.work_extra.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(work()), expected);
  }
}

// -ocon puts the listing on the console instead of a file; -lodb writes the
// five database dump files next to the listing.
TEST_F(Pipeline, ConsoleListingAndDatabaseDump) {
  copy_hello();
  RunResult con = skern({"-ocon", "hello.c"});
  EXPECT_EQ(con.status, 1) << con.out << con.err;
  EXPECT_NE(con.out.find("Usage symbols:"), std::string::npos) << con.out;
  EXPECT_NE(con.out.find("HELLO_H, macro: (Empty Replacement List)\n     hello.h              2#"),
            std::string::npos)
      << con.out;
  EXPECT_FALSE(fs::exists(work() / "hello.lst"));

  RunResult db = skern({"-lodb", "hello.c"});
  EXPECT_EQ(db.status, 1) << db.out << db.err;
  for (int i = 0; i <= 4; ++i) {
    fs::path dump = work() / ("db.xz" + std::to_string(i));
    EXPECT_TRUE(fs::exists(dump)) << dump;
  }
  EXPECT_EQ(names_in(tmp()), Names{});
}

// Macros defined, used and undefined in a module and in an include file
// show up with their lines and usage marks, under each file.
TEST_F(Pipeline, MacroUsesAcrossModuleAndHeaderAreListed) {
  write_file(work() / "defs.h", "#define LIMIT 10\n#define TWICE(x) ((x) * 2)\n");
  write_file(work() / "prog.c",
       "#include \"defs.h\"\n"
       "int a = LIMIT;\n"
       "int b = TWICE(LIMIT);\n"
       "#undef LIMIT\n");
  RunResult r = skern({"prog.c"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  ASSERT_TRUE(fs::exists(work() / "prog.lst")) << r.out << r.err;
  expect_golden(read_text(work() / "prog.lst"), "macros.lst");
}

// A small project of two modules and a shared header: each function with
// its declaration, definition, calls and uses as a value, the header's
// struct, typedef and enumeration once, statics of each module apart; and
// the call hierarchy of the run.
TEST_F(Pipeline, MultiModuleProjectGivesTheListingAndTheHierarchy) {
  write_file(work() / "shapes.h",
       "#ifndef SHAPES_H\n"
       "#define SHAPES_H\n"
       "enum kind { SQUARE, CIRCLE = 4, TRIANGLE };\n"
       "typedef struct shape { enum kind kind; int size; struct shape *next; } shape;\n"
       "typedef int (*measure)(const shape *);\n"
       "int area(const shape *s);\n"
       "int total(const shape *list, measure m);\n"
       "extern int shapes_made;\n"
       "#endif\n");
  write_file(work() / "area.c",
       "#include \"shapes.h\"\n"
       "static int scale = 3;\n"
       "int shapes_made;\n"
       "static int squared(int n) { return n * n; }\n"
       "int area(const shape *s) {\n"
       "  if (s->kind == CIRCLE) return scale * squared(s->size);\n"
       "  return squared(s->size);\n"
       "}\n"
       "int total(const shape *list, measure m) {\n"
       "  int sum = 0;\n"
       "  for (; list; list = list->next) sum += m(list);\n"
       "  return sum;\n"
       "}\n");
  write_file(work() / "main.c",
       "#include \"shapes.h\"\n"
       "static int scale;\n"
       "int main(void) {\n"
       "  shape a = { SQUARE, 2, 0 }, b = { CIRCLE, 1, &a };\n"
       "  shapes_made = 2;\n"
       "  scale = total(&b, area);\n"
       "  return scale > 0 ? area(&a) : 0;\n"
       "}\n");
  RunResult r = skern({"-tb", "area.c", "main.c"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("U38/"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(work() / "area.lst")) << r.out << r.err;
  expect_golden(read_text(work() / "area.lst"), "shapes.lst");
  ASSERT_TRUE(fs::exists(work() / "area.hie")) << r.out << r.err;
  expect_golden(read_file(work() / "area.hie"), "shapes.hie", true);
}

// A fatal message in the first pass (a module that does not open) ends the
// chain there: no listing, and the driver's temporary files are deleted.
TEST_F(Pipeline, FatalFirstPassMessageEndsTheChain) {
  copy_hello();
  RunResult r = skern({"hello.c", "nowhere.c"});
  EXPECT_NE(r.out.find("Unable to open module: nowhere.c"), std::string::npos) << r.out;
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(fs::exists(work() / "hello.lst"));
  EXPECT_EQ(names_in(tmp()), Names{});
}

// Without any module the second pass still runs, on a record file that
// holds the head alone.
TEST_F(Pipeline, NoModuleStillRunsTheSecondPass) {
  write_file(work() / "opts.lnt", "-e123\n");
  RunResult r = skern({"opts.lnt"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("SKERN complete.   Symbol space: 0 symbols used."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Abnormal termination"), std::string::npos) << r.out;
}

// skern -sps: the example project as a PostScript listing that Ghostscript
// renders without error.
TEST_F(Pipeline, PostScriptListingRenders) {
  // A Ghostscript of this platform: the POSIX places only hold POSIX programs.
  std::string gs = plat::find_on_search_path(plat::program_file_name("gs"));
  if (gs.empty() && plat::program_file_name("gs") == "gs") {
    for (const char* d : {"/usr/bin/gs", "/usr/local/bin/gs"})
      if (fs::exists(d)) gs = d;
  }
  if (gs.empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  copy_hello();
  RunResult r = skern({"-sps", "hello.c", "util.c"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  std::string lst = read_text(work() / "hello.lst");
  ASSERT_EQ(lst.rfind("%!", 0), 0u) << lst.substr(0, 200);
  EXPECT_NE(lst.find("HELLO_H"), std::string::npos);
  fs::path png = work() / "page.png";
  plat::SpawnResult g = plat::spawn_program(
      gs, {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r40",
           "-sOutputFile=" + png.string(), (work() / "hello.lst").string()});
  ASSERT_TRUE(g.started);
  EXPECT_EQ(g.exit_status, 0);
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(names_in(tmp()), Names{});
}

// A program named like the second pass in the project folder is not run:
// skern1 looks for skern2 along PATH and beside itself only.
TEST_F(Pipeline, SecondPassIsNotTakenFromTheCurrentDirectory) {
  copy_hello();
  fs::path fake = work() / plat::program_file_name("skern2");
  write_file(fake, "#!/bin/sh\necho ran > \"" + (work() / "fake-ran").string() + "\"\n");
  fs::permissions(fake, fs::perms::owner_all);
  RunResult r = skern({"hello.c"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_FALSE(fs::exists(work() / "fake-ran"));
  EXPECT_TRUE(fs::exists(work() / "hello.lst")) << r.out << r.err;
}

}  // namespace

// skern over two C++ modules sharing a header of classes: each class,
// member and member function once, with the lines of both modules; member
// functions defined in and out of their class; the call hierarchy through
// member calls, constructors and the allocation functions.
TEST_F(Pipeline, CxxClassesGiveTheListingAndTheHierarchy) {
  write_file(work() / "shapes.h",
       "#ifndef SHAPES_H\n"
       "#define SHAPES_H\n"
       "namespace geo {\n"
       "class Shape {\n"
       " public:\n"
       "  explicit Shape(int id) : id_(id) {}\n"
       "  virtual ~Shape() {}\n"
       "  virtual int area() const = 0;\n"
       "  int id() const { return id_; }\n"
       " private:\n"
       "  int id_;\n"
       "};\n"
       "class Square : public Shape {\n"
       " public:\n"
       "  Square(int id, int side);\n"
       "  int area() const;\n"
       "  static int made;\n"
       " private:\n"
       "  int side_;\n"
       "};\n"
       "int total(Shape** list, int n);\n"
       "}\n"
       "#endif\n");
  write_file(work() / "square.cpp",
       "#include \"shapes.h\"\n"
       "namespace geo {\n"
       "int Square::made = 0;\n"
       "Square::Square(int id, int side) : Shape(id), side_(side) { ++made; }\n"
       "int Square::area() const { return side_ * side_; }\n"
       "int total(Shape** list, int n) {\n"
       "  int sum = 0;\n"
       "  for (int i = 0; i < n; ++i) sum += list[i]->area();\n"
       "  return sum;\n"
       "}\n"
       "}\n");
  write_file(work() / "main.cpp",
       "#include \"shapes.h\"\n"
       "using namespace geo;\n"
       "int main() {\n"
       "  Shape* list[2] = { new Square(1, 2), new Square(2, 3) };\n"
       "  int sum = total(list, 2) + list[0]->id();\n"
       "  delete list[0];\n"
       "  delete list[1];\n"
       "  return sum > Square::made ? 0 : 1;\n"
       "}\n");
  RunResult r = skern({"-tb", "square.cpp", "main.cpp"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  ASSERT_TRUE(fs::exists(work() / "square.lst")) << r.out << r.err;
  expect_golden(read_text(work() / "square.lst"), "classes.lst");
  ASSERT_TRUE(fs::exists(work() / "square.hie")) << r.out << r.err;
  expect_golden(read_file(work() / "square.hie"), "classes.hie", true);
}
