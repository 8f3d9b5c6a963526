// End-to-end runs of the real programs: skern -xx<file> starts the real
// skern2 on a record file written by the test, in a fresh directory with
// the built programs (and the default talmond.how and talmond.ps beside
// them) as the only PATH entry. The date in headings is fixed through
// TT_FIXED_TIME, so listings are compared byte for byte with the files in
// golden/ (TT_UPDATE_GOLDEN=1 rewrites them instead, for review by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "record_writer.h"
#include "skern_e2e.h"

namespace fs = std::filesystem;
using skern_e2e::EnvChanges;
using skern_e2e::read_text;
using skern_e2e::repeated;
using skern_e2e::RunResult;
using skern_e2e::write_file;
using skern2_test::kLocal;
using skern2_test::kStatic;
using skern2_test::RecordWriter;
using namespace skern2_test::kinds;

namespace {

// A program with one module: macros, functions, globals, a local, a
// struct with a member reached through an object, and many uses.
RecordWriter one_module() {
  RecordWriter w;
  w.module(0, "prog.c")
      .rec(kRecMacroDef, 1, 1, "LIMIT#10")
      .rec(kRecMacroDef, 2, 2, "DEBUG#")
      .rec(kRecStructBegin, 3, 3, "point#")
      .rec(kRecObjectDef, 3, 4, "x#int")
      .rec(kRecObjectDef, 3, 5, "y#int")
      .rec(kRecStructEnd, 3, 3)
      .rec(kRecFunctionDecl, 5, 6, "helper#int#int n}")
      .rec(kRecObjectDef, 6, 7, "total#long")
      .rec(kRecObjectDef, 7, 8, "origin#struct point")
      .rec(kRecObjectDef, 8, 9, "a_very_long_name_that_fills_most_of_the_line_for_wrapping#unsigned long long")
      .rec(kRecFunctionDef, 10, 10, "main#int#void}")
      .rec(kRecObjectDef, 11, 11, "i#int", kLocal)
      .rec(kRecAssigned, 12, 11, std::nullopt, kLocal)
      .rec(kRecMacroUsed, 12, 1)
      .rec(kRecCall, 13, 6)
      .rec(kRecImplicit, 14, 12, "puts#int#")
      .rec(kRecMemberObject, 15, 8)
      .rec(kRecAssigned, 15, 4)
      .rec(kRecAddress, 16, 7)
      .rec(kRecMacroUndef, 17, 2);
  for (unsigned line = 18; line <= 40; ++line) w.rec(line % 3 ? 80 : 84, line, 7);
  w.rec(kRecRead, 41, 9).rec(kRecFunctionEnd, 42, 10);
  w.rec(kRecFunctionDef, 44, 6, std::nullopt).rec(kRecObjectDef, 44, 13, "n#int", kLocal).rec(kRecRead, 45, 13, std::nullopt, kLocal);
  w.rec(kRecFunctionEnd, 46, 6);
  return w;
}

// Two modules sharing a header, a library header, static functions and two
// pass-1 messages.
RecordWriter two_modules() {
  RecordWriter w;
  w.module(0, "main.c")
      .include(1, 1, "common.h")
      .rec(kRecObjectDecl, 2, 1, "counter#int")
      .rec(kRecFunctionDecl, 3, 2, "bump#void#void}")
      .include_end(4, 1)
      .include(2, 2, "stdio.h", true)
      .rec(kRecFunctionDecl, 10, 3, "printf#int#char const *, ...}")
      .rec(kRecFunctionDecl, 11, 4, "puts#int#char const *}")
      .include_end(20, 2)
      .rec(kRecFunctionDef, 5, 5, "main#int#void}")
      .rec(kRecCall, 6, 2)
      .rec(kRecCall, 7, 4)
      .rec(kRecRead, 8, 1)
      .message(8, 534, "Ignoring return value of function 'puts(const char *)'")
      .rec(kRecFunctionEnd, 9, 5)
      .module(3, "util.c")
      .include(1, 1, std::nullopt)
      .include_end(1, 1)
      .rec(kRecObjectDef, 3, 1, std::nullopt)
      .rec(kRecFunctionDef, 5, 2, std::nullopt, kStatic)
      .rec(kRecReadModified, 6, 1)
      .rec(kRecFunctionEnd, 7, 2)
      .rec(kRecFunctionDef, 9, 6, "local_helper#int#int a, int b}", kStatic)
      .message(9, 715, "Symbol 'b' not referenced")
      .rec(kRecFunctionEnd, 10, 6);
  return w;
}

class Skern2Run : public skern_e2e::ChainTest {
 protected:
  Skern2Run() : ChainTest("skern2_e2e_") {}

  RunResult run(const std::string& name, const std::vector<std::string>& args, const EnvChanges& env = {}) {
    return run_program(program(name), args, env);
  }

  // The stand-in viewer tt_arbro as arbro, in a folder of its own; the
  // environment that puts it first on PATH and names its output file
  // (arbro.out in the test's root).
  EnvChanges stand_in_viewer() {
    fs::create_directories(root_ / "tools");
    fs::copy_file(program("tt_arbro"), root_ / "tools" / plat::program_file_name("arbro"),
                  fs::copy_options::overwrite_existing);
    return {{"PATH", (root_ / "tools").string() + plat::list_separator() + bin_},
            {"TT_ARBRO_OUT", (root_ / "arbro.out").string()}};
  }

  // skern -xx<file> on the records of `w`, saved as work/prog.xie.
  RunResult run_xx(const RecordWriter& w, std::vector<std::string> options = {},
                   const EnvChanges& env = {}) {
    EXPECT_TRUE(w.save((work() / "prog.xie").string()));
    options.push_back("-xxprog");
    return run("skern", options, env);
  }

  std::vector<std::string> tmp_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp())) names.push_back(e.path().filename().string());
    return names;
  }

  void expect_golden(const std::string& actual, const std::string& name) {
    skern_e2e::expect_golden(actual, fs::path(SKERN2_GOLDEN_DIR) / name);
  }
};

TEST_F(Skern2Run, OneModuleListing) {
  RunResult r = run_xx(one_module());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Merging usage records.\nOutput sent to: 'prog.lst'\nSorting records.\n"
                       "Printing cross-reference.\nSKERN complete.   Symbol space: 14 symbols used.\n"),
            std::string::npos)
      << r.out;
  expect_golden(read_text(work() / "prog.lst"), "one_module.lst");
  // The record file named with -xx is kept; the option files are gone.
  EXPECT_TRUE(fs::exists(work() / "prog.xie"));
  EXPECT_EQ(tmp_files(), std::vector<std::string>{});
}

TEST_F(Skern2Run, TwoModulesWithLibraryHeaderErrorsAndPages) {
  write_file(work() / "talmond.how",
       "tab = 4\nhierarchy = no\nprinter page\n linepp = 34\n top_margin = 2\n left_margin = 2\n"
       " width = 72\n footer = '%cfooter text'\n");
  RunResult r = run_xx(two_modules());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  expect_golden(read_text(work() / "main.lst"), "two_modules.lst");

  // With every restriction off, nothing is suppressed and the library
  // header's printf is listed too.
  r = run_xx(two_modules(), {"-xrnone", "-oall.lst"});
  std::string all = read_text(work() / "all.lst");
  EXPECT_EQ(all.find("suppressed"), std::string::npos) << all;
  EXPECT_NE(all.find("printf(char const *, ...), returns int"), std::string::npos) << all;
}

TEST_F(Skern2Run, NameStylesAndRestrictions) {
  struct Case {
    const char* settings;
    std::vector<std::string> options;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"name_style = xref = 3\nhierarchy = no\n", {},
       {"int main(void)\n", "static int local_helper(int a, int b)\n", "int counter\n"},
       {"returns"}},
      {"name_style = xref = 1\nflag_locals = no\nhierarchy = no\n", {}, {"\nmain()\n"}, {"LOCAL"}},
      {"type_data = no\nhierarchy = no\n", {"-xrl"}, {"\ncounter\n"}, {"n, int"}},
      // Hiding the library header's usages leaves printf without any.
      {"hierarchy = no\nskip = xref = 0\n", {"-xrs"},
       {"\nprintf(char const *, ...), returns int\nputs(char const *), returns int\n     main.c"},
       {"stdio.h ", "suppressed"}},
      {"hierarchy = no\n", {"-xrh"},
       {"symbols suppressed because they were:\n  Library header symbols\n"}, {"printf"}},
      {"hierarchy = no\n", {"-xrhd"},
       {"  Library header symbols not defined or declared in the code\n"},
       {"printf(", "puts(char"}},
      {"hierarchy = no\n", {"-xrhdclmu"},
       {"  Library header symbols not defined, declared, or used in the code\n  Locals\n  Macros\n"
        "Usages in standard headers suppressed unless a declaration present\n"},
       {}},
  };
  for (const Case& c : cases) {
    write_file(work() / "talmond.how", c.settings);
    RunResult r = run_xx(two_modules(), c.options);
    ASSERT_EQ(r.status, 1) << r.out;
    std::string lst = read_text(work() / "main.lst");
    for (const auto& p : c.present) EXPECT_NE(lst.find(p), std::string::npos) << c.settings << p << "\n" << lst;
    for (const auto& a : c.absent) EXPECT_EQ(lst.find(a), std::string::npos) << c.settings << a << "\n" << lst;
  }
}

TEST_F(Skern2Run, HeadingFileNamesEtAlAndRestriction) {
  RecordWriter w;
  for (int i = 0; i < 14; ++i) {
    w.module(i, "module_with_a_rather_long_name_" + std::to_string(i) + ".c")
        .rec(i ? 80 : 32, 2, 1, i ? std::nullopt : std::optional<std::string>("shared#int"));
  }
  write_file(work() / "talmond.how", "hierarchy = no\nprinter p\n linepp = 10\n");
  RunResult r = run_xx(w);
  ASSERT_EQ(r.status, 1) << r.out;
  std::string lst = read_text(work() / "module_with_a_rather_long_name_0.lst");
  // Ten lines a page: the names stop after half of them with ", et al.".
  EXPECT_NE(lst.find("Page 1      Cross Reference Table                             12-25-96 09:05PM\n"
                     "module_with_a_rather_long_name_0.c, module_with_a_rather_long_name_1.c,\n"
                     "module_with_a_rather_long_name_2.c, module_with_a_rather_long_name_3.c,\n"
                     "module_with_a_rather_long_name_4.c, module_with_a_rather_long_name_5.c,\n"
                     "module_with_a_rather_long_name_6.c, module_with_a_rather_long_name_7.c, et al.\n\n"),
            std::string::npos)
      << lst;
  r = run_xx(w, {"-lr2"});
  lst = read_text(work() / "module_with_a_rather_long_name_0.lst");
  EXPECT_NE(lst.find("Page 2 "), std::string::npos) << lst;
  EXPECT_NE(lst.find("12-25-96 09:05PM\nmodule_with_a_rather_long_name_0.c, et al.\n\n"),
            std::string::npos)
      << lst;
  EXPECT_NE(lst.find("module_with_a_rather_long_name_0.c, module_with_a_rather_long_name_1.c,\n"),
            std::string::npos);  // page 1 still shows them all
}

TEST_F(Skern2Run, LongDisplayTextsBreakAtBlanksAndCommas) {
  RecordWriter w;
  w.module(0, "wide.c")
      .rec(kRecFunctionDecl, 3, 1,
           "configure_the_output_device#int#struct device_settings *settings, unsigned long "
           "flags, char const *name}")
      .rec(kRecCall, 9, 1)
      .rec(kRecObjectDef, 4, 2, "table#char const *const[12][40]" + repeated("[7]", 20));
  RunResult r = run_xx(w);
  ASSERT_EQ(r.status, 1) << r.out;
  std::string lst = read_text(work() / "wide.lst");
  // Broken at the last blank that fits (the blank is dropped); the uses
  // keep their grid (the first one at column 41, one blank after the text).
  EXPECT_NE(lst.find("\nconfigure_the_output_device(struct device_settings *settings, unsigned long\n"
                     "  flags, char const *name), returns int 3#     9\n"),
            std::string::npos)
      << lst;
  // The uses go to a line of their own when the text leaves less than 14
  // columns.
  EXPECT_NE(lst.find("\ntable, char const\n  *const[12][40]" + repeated("[7]", 20) + "\n" +
                     std::string(19, ' ') + "4#\n"),
            std::string::npos)
      << lst;
}

TEST_F(Skern2Run, SettingsErrorKeepsTheSavedRecordFile) {
  // skern2 started directly (the driver would stop at the same settings).
  write_file(work() / "talmond.how", "tab = 4\nwidht = 80\n");
  ASSERT_TRUE(one_module().save((work() / "prog.xie").string()));
  write_file(tmp() / "SKERN002.TMP", "x\n");
  write_file(tmp() / "SKERN001.TMP", (tmp() / "SKERN002.TMP").string() + "\n-xxprog\n");
  RunResult r = run("skern2", {"$", (work() / "prog.xie").string(), (tmp() / "SKERN001.TMP").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("A5:unknown or unexpected identifier"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Abnormal termination - further processing cancelled.\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(work() / "prog.xie"));
  EXPECT_EQ(tmp_files(), std::vector<std::string>{});
}

TEST_F(Skern2Run, OptionNoticesAndKeptRecordFile) {
  ASSERT_TRUE(one_module().save((tmp() / "SKERN000.TMP").string()));
  write_file(tmp() / "SKERN002.TMP", "x\n");
  write_file(tmp() / "SKERN001.TMP",
       (tmp() / "SKERN002.TMP").string() + "\n-v\n-xs\n-onotice.lst\n-lt8\n-.0x08\n");
  RunResult r =
      run("skern2", {"$", (tmp() / "SKERN000.TMP").string(), (tmp() / "SKERN001.TMP").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("Video display mode not available: output to file activated.\n" +
                            (tmp() / "SKERN000.TMP").string() + " has been built\n" +
                            "Merging usage records.\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("SKERN complete.   Symbol space: 14 symbols used.\n"
                       "                   General use memory: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("                   Xref/.hie data:     "), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(work() / "notice.lst"));
  // -xs keeps the record file; the option files are gone.
  EXPECT_EQ(tmp_files(), std::vector<std::string>{"SKERN000.TMP"});
}

TEST_F(Skern2Run, ConsoleListing) {
  RunResult r = run_xx(one_module(), {"-ocon"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_FALSE(fs::exists(work() / "prog.lst"));
  EXPECT_NE(r.out.find("Printing cross-reference.\nUsage symbols:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nmain(void), returns int  10!\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Cross Reference Table"), std::string::npos);
  EXPECT_EQ(r.out.find('\f'), std::string::npos);
}

TEST_F(Skern2Run, DatabaseDump) {
  RunResult r = run_xx(two_modules(), {"-lodb"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_FALSE(fs::exists(work() / "main.lst"));
  EXPECT_EQ(read_text(work() / "db.xz0"), "\"12-25-96\", \"09:05PM\"");
  EXPECT_EQ(read_text(work() / "db.xz1"),
            "0, \"main.c\", 0\n1, \"common.h\", 0\n2, \"stdio.h\", 1\n3, \"util.c\", 0\n");
  EXPECT_EQ(read_text(work() / "db.xz2"),
            "0, \"Function defined\"\n1, \"Function invoked\"\n2, \"Symbol declared\"\n"
            "3, \"Symbol's address taken\"\n4, \"Symbol used\"\n5, \"Symbol assigned\"\n"
            "6, \"Macro defined\"\n7, \"Macro used\"\n8, \"Macro undefined\"\n"
            "9, \"Function defined by usage\"\n");
  EXPECT_EQ(read_text(work() / "db.xz3"),
            "2, \"bump(void), returns void\", 0, 0\n"
            "1, \"counter, int\", 0, 0\n"
            "6, \"local_helper(int a, int b), returns static int\", 0, 0\n"
            "5, \"main(void), returns int\", 0, 0\n"
            "4, \"puts(char const *), returns int\", 0, 1\n");
  EXPECT_EQ(read_text(work() / "db.xz4"),
            "2, 1, 3, 2, 0\n2, 0, 6, 1, 5\n2, 3, 5, 0, 2\n"
            "1, 1, 2, 2, 0\n1, 0, 8, 4, 5\n1, 3, 3, 2, 0\n1, 3, 6, 5, 2\n"
            "6, 3, 9, 0, 6\n"
            "5, 0, 5, 0, 5\n"
            "4, 2, 11, 2, 0\n4, 0, 7, 1, 5\n");
}

TEST_F(Skern2Run, PostScriptListingRenders) {
  RunResult r = run_xx(two_modules(), {"-sps"});
  ASSERT_EQ(r.status, 1) << r.out;
  std::string ps = read_text(work() / "main.lst");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u) << ps.substr(0, 200);
  // A4 by default: its size in the header and the setup, and the text
  // moved in so that a line of 78 columns (561.6 pt) stays on the paper.
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 595 842\n%%DocumentMedia: A4 595 842 0 () ()\n%%EndComments\n"),
            std::string::npos) << ps.substr(0, 400);
  EXPECT_NE(ps.find("/x 16.7 def\n"), std::string::npos);
  EXPECT_NE(ps.find("%%EndProlog\n%%BeginSetup\n/setpagedevice where {pop << /PageSize [595 842] >> "
                    "setpagedevice} if\n%%EndSetup\n%%Page: X 1\nsave t f\n(Page 1      Cross Reference Table"),
            std::string::npos);
  EXPECT_NE(ps.find("(main\\(void\\), returns int)s n\n"), std::string::npos);
  const std::string tail = "showpage restore\n%%Trailer\n%%Pages: 1\nend\n%%EOF";
  ASSERT_GT(ps.size(), tail.size());
  EXPECT_EQ(ps.substr(ps.size() - tail.size()), tail);
  // Letter, chosen in the block, keeps the settings' margin.
  write_file(work() / "talmond.how", "printer ps\n postscript = yes\n paper = letter\n");
  ASSERT_EQ(run_xx(two_modules(), {"-sps"}).status, 1);
  std::string letter = read_text(work() / "main.lst");
  EXPECT_NE(letter.find("%%BoundingBox: 0 0 612 792\n"), std::string::npos);
  EXPECT_NE(letter.find("/x 36 def\n"), std::string::npos);
  fs::remove(work() / "talmond.how");

  // A Ghostscript of this platform: the POSIX places only hold POSIX programs.
  std::string gs = plat::find_on_search_path(plat::program_file_name("gs"));
  if (gs.empty() && plat::program_file_name("gs") == "gs") {
    for (const char* d : {"/usr/bin/gs", "/usr/local/bin/gs"})
      if (fs::exists(d)) gs = d;
  }
  if (gs.empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  fs::path png = work() / "page.png";
  plat::SpawnResult g = plat::spawn_program(
      gs, {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r40",
           "-sOutputFile=" + png.string(), (work() / "main.lst").string()});
  ASSERT_TRUE(g.started);
  EXPECT_EQ(g.exit_status, 0);
  EXPECT_TRUE(fs::exists(png));
  EXPECT_GT(fs::file_size(png), 1000u);
}

TEST_F(Skern2Run, AppendAndStatistics) {
  write_file(work() / "old.lst", "earlier listing\n");
  RunResult r = run_xx(one_module(), {"-oold.lst", "-l!", "-.0x80"});
  EXPECT_EQ(r.status, 1);
  std::string lst = read_text(work() / "old.lst");
  EXPECT_EQ(lst.rfind("earlier listing\nPage 1 ", 0), 0u) << lst.substr(0, 100);
  EXPECT_NE(r.out.find("SKERN complete.   Symbol space: 14 symbols used.\n"
                       "     Hash table has 4409 slots, of which 14 were used.\n"
                       "     Hash table buckets held 14 entries.\n"
                       "     Total buckets, all slots: 14; Longest bucket chain in one slot: 1.\n"
                       "     Highest lint number: 13. Lowest internal number: 4294967292.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Skern2Run, BadRecordFilesEndAbnormallyAndCleanUp) {
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  struct Case {
    const char* what;
    RecordWriter w;
    std::string message;
  } cases[] = {
      {"wrong signature", RecordWriter(false).raw("PK\x03\x04"),
       "\nU10: 'prog.xie' is not a compatible data file\n"},
      {"random bytes", RecordWriter().raw(noise), "Abnormal termination"},
      // The message starts a line of its own after the progress text.
      {"truncated", RecordWriter().module(0, "m.c").raw("\x50\x00"),
       "Merging usage records.\nU4:can't read prog.xie\n"},
  };
  for (const Case& c : cases) {
    fs::remove(work() / "m.lst");
    RunResult r = run_xx(c.w);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("Abnormal termination - further processing cancelled.\n"), std::string::npos)
        << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("SKERN complete"), std::string::npos) << c.what;
    EXPECT_EQ(tmp_files(), std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(fs::exists(work() / "prog.xie")) << c.what;  // kept: named with -xx
  }
}

// An entry whose uses run over onto the next page repeats its name there,
// marked as continued; a page's first entry has no empty line above it.
TEST_F(Skern2Run, EntryRunningOverAPageRepeatsItsName) {
  RecordWriter w;
  w.module(0, "a.c").rec(kRecObjectDef, 1, 1, "first#int");
  for (unsigned i = 2; i <= 4; ++i) w.rec(kRecRead, i, 1);
  w.rec(kRecObjectDef, 5, 2, "second#long");
  w.module(1, "b.c");
  for (unsigned i = 1; i <= 4; ++i) w.rec(kRecRead, i, 2);
  w.rec(kRecObjectDef, 6, 3, "third#char");
  // The body of page 2 (after its two heading lines and their empty line).
  auto page2_body = [&](int lines) {
    write_file(work() / "talmond.how",
         "hierarchy = no\nprinter page\n linepp = " + std::to_string(lines) + "\n width = 72\n");
    RunResult r = run_xx(w, {"-oout.lst"});
    EXPECT_EQ(r.status, 1) << r.out;
    std::string lst = read_text(work() / "out.lst");
    std::size_t at = lst.find("Page 2");
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = lst.find('\n', at) + 1;
    return at == std::string::npos ? lst : lst.substr(at);
  };
  // "second, long" is the last line of page 1: its uses follow its repeated name.
  EXPECT_EQ(page2_body(15).substr(0, 62), "second, long (continued)\n     a.c                  5#\n"
                                          "     b.c");
  // Page 1 ends after the first entry: page 2 starts with the next entry,
  // no empty line above it.
  EXPECT_EQ(page2_body(14).substr(0, 13), "second, long\n");
}

TEST_F(Skern2Run, WriteErrorIsReportedOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that fails every write";
  RecordWriter w;
  w.module(0, "m.c");
  for (unsigned i = 1; i <= 400; ++i) w.rec(kRecMacroDef, i, i, "MACRO_" + std::to_string(i) + "#" + std::to_string(i));
  RunResult r = run_xx(w, {"-o/dev/full"});
  EXPECT_EQ(r.status, 1);
  std::size_t first = r.out.find("B4:error while writing to output device\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("B4:", first + 1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Abnormal termination"), std::string::npos) << r.out;
}

// A program with a call chain, an uncalled function, a global, a macro and
// a class with a member.
RecordWriter call_graph() {
  RecordWriter w;
  w.module(0, "main.c")
      .rec(kRecFunctionDecl, 2, 1, "helper#int#void}")
      .rec(kRecObjectDef, 3, 2, "g#int")
      .rec(kRecMacroDef, 4, 8, "TWICE#<1>*2")
      .rec(kRecFunctionDef, 5, 3, "main#int#void}")
      .rec(kRecCall, 6, 1)
      .rec(kRecAssigned, 7, 2)
      .rec(kRecMacroUsed, 7, 8)
      .rec(kRecFunctionEnd, 8, 3)
      .rec(kRecFunctionDef, 10, 1)
      .rec(kRecRead, 11, 2)
      .rec(kRecCall, 12, 4, "leaf#void#void}")
      .rec(kRecFunctionEnd, 13, 1)
      .rec(kRecFunctionDef, 15, 4)
      .rec(kRecFunctionEnd, 16, 4)
      .rec(kRecFunctionDef, 20, 5, "orphan#void#void}")
      .rec(kRecFunctionEnd, 21, 5)
      .rec(kRecClassBegin, 25, 6, "Widget#")
      .rec(kRecPublic, 25, 0)
      .rec(kRecFunctionDecl, 26, 7, "draw#void#}const")
      .rec(kRecClassEnd, 27, 6);
  return w;
}

TEST_F(Skern2Run, HierarchyFileAndViewer) {
  EnvChanges env = stand_in_viewer();
  env["TT_ARBRO_STATUS"] = "7";
  write_file(work() / "talmond.how", "hierarchy = yes\n");
  RunResult r = run_xx(call_graph(), {"-lb", "-lr2"}, env);
  // The viewer's status is the run's.
  EXPECT_EQ(r.status, 7) << r.out;
  EXPECT_NE(r.out.find("Building .hie file.\nD1:no unique root symbol found - will try 'main'\n"
                       "main.hie has been built\nSKERN complete."),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::exists(work() / "main.lst"));
  EXPECT_EQ(tmp_files(), std::vector<std::string>{});  // talmond1.tmp is gone
  EXPECT_EQ(read_text(root_ / "arbro.out"),
            "arg \"main.hie\"\n"
            "arg -l$+\n"
            "arg \"-omain.lst\"\n"
            "arg -lb\n"
            "arg -lr2\n"
            "type_data 1\n"
            "file 0 main.c [] 0x80\n"
            "date 12-25-96 09:05PM\n"
            "root 3\n"
            "blocks 1 slots 4409 bucket 10\n"
            "node 1 helper|int|void} flags 0x8 0x0 at 0:10 by [3] refs [2 4]\n"
            "node 2 g|int flags 0x1 0x0 at 0:3 by [3 1] refs []\n"
            "node 3 main|int|void} flags 0x8 0x0 at 0:5 by [] refs [1 2 8]\n"
            "node 4 leaf|void|void} flags 0x8 0x0 at 0:15 by [1] refs []\n"
            "node 5 orphan|void|void} flags 0x8 0x0 at 0:20 by [] refs []\n"
            "node 6 Widget|class flags 0x1 0x0 at 0:25 by [] refs [] members [7/8] friends [] "
            "bases [] derived []\n"
            "node 7 draw^in class Widget|void|}const flags 0x0 0x0 at 0:26 by [] refs []\n"
            "node 8 TWICE|macro: <1>*2 flags 0xc1 0x0 at 0:4 by [3] refs []\n"
            "node -3 No Func|?| flags 0x0 0x0 at -1:0 by [] refs []\n");
}

TEST_F(Skern2Run, HierarchyRootChoice) {
  auto fn = [](RecordWriter& w, unsigned line, std::uint32_t n, const char* text) {
    w.rec(kRecFunctionDef, line, n, std::string(text)).rec(kRecFunctionEnd, line, n);
  };
  RecordWriter single;
  single.module(0, "m.c");
  fn(single, 1, 1, "only#void#void}");
  RecordWriter chain;  // a -> b -> c, d alone: no main
  chain.module(0, "m.c");
  chain.rec(kRecFunctionDef, 1, 1, "a#void#void}").rec(kRecCall, 2, 2, "b#void#void}").rec(kRecFunctionEnd, 3, 1);
  chain.rec(kRecFunctionDef, 4, 2).rec(kRecCall, 5, 3, "c#void#void}").rec(kRecFunctionEnd, 6, 2);
  fn(chain, 7, 3, "c#void#void}");
  fn(chain, 8, 4, "d#void#void}");
  // Two layered call graphs, no main: every function calls both of the
  // next layer. The deeper one's head is the root (3 layers above 20, 2
  // above 10), found without walking every path.
  RecordWriter layered;
  layered.module(0, "m.c");
  auto layers = [&](std::uint32_t first, int count, const char* prefix) {
    std::uint32_t n = first;
    for (int layer = 0; layer < count; ++layer)
      for (int i = 0; i < 2; ++i, ++n) {
        std::string text = prefix + std::to_string(n) + "#void#void}";
        layered.rec(kRecFunctionDef, n, n, text);
        if (layer + 1 < count) {
          std::uint32_t next = first + 2 * (layer + 1);
          layered.rec(kRecCall, n, next, prefix + std::to_string(next) + "#void#void}");
          layered.rec(kRecCall, n, next + 1, prefix + std::to_string(next + 1) + "#void#void}");
        }
        layered.rec(kRecFunctionEnd, n, n);
      }
  };
  layers(10, 3, "f");
  layers(20, 4, "g");
  RecordWriter overloads;
  overloads.module(0, "m.c");
  fn(overloads, 1, 1, "print#void#char *}");
  fn(overloads, 2, 2, "print#void#int}");
  overloads.rec(kRecClassBegin, 3, 3, "Widget#").rec(kRecFunctionDef, 4, 4, "draw#void#}").rec(kRecFunctionEnd, 4, 4).rec(kRecClassEnd, 5, 3);
  overloads.rec(kRecClassBegin, 6, 5, "Gadget#").rec(kRecFunctionDef, 7, 6, "draw#void#}").rec(kRecFunctionEnd, 7, 6).rec(kRecClassEnd, 8, 5);
  struct Case {
    const char* what;
    RecordWriter w;
    std::vector<std::string> options;
    std::string output;  // expected in the console output
    std::string root;    // expected "root N" line of the viewer, or a file that must exist
  } cases[] = {
      {"one uncalled function", single, {}, "Building .hie file.\nm.hie has been built\n", "root 1"},
      {"deepest chain without main", chain, {},
       "D1:no unique root symbol found - will try 'main'\nD2:can't find symbol 'main'\n"
       "searching for best root symbol - hit Ctrl-Break to shorten search\n"
       "D3:'a' choosen as default root symbol\n",
       "root 1"},
      {"deepest layered chain", layered, {}, "D3:'g20' choosen as default root symbol\n", "root 20"},
      {"parameters choose an overload", overloads, {"-tfprint(int)"}, "m.hie has been built", "root 2"},
      {"container chooses a member", overloads, {"-tfWidget::draw"}, "m.hie has been built", "root 4"},
      {"ambiguous name", overloads, {"-tfdraw"},
       "The symbol 'draw' is ambiguous. The choices are:\n1: draw() in class Widget, returns void\n", "root 4"},
      {"hierarchy file name", single, {"-tsout.dat"}, "out.hie has been built", "out.hie"},
  };
  EnvChanges viewer = stand_in_viewer();
  std::string path = *viewer["PATH"];
  write_file(work() / "talmond.how", "hierarchy = yes\nxref = no\nname_style = xref = 12\n");
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("-ty");
    RunResult r = run_xx(c.w, options, viewer);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.output), std::string::npos) << c.what << "\n" << r.out;
    if (c.root.rfind("root", 0) == 0)
      EXPECT_NE(read_text(root_ / "arbro.out").find("\n" + c.root + "\n"), std::string::npos)
          << c.what << "\n" << read_text(root_ / "arbro.out");
    else
      EXPECT_TRUE(fs::exists(work() / c.root)) << c.what;
  }
  // A -tf symbol that does not exist drops the hierarchy outputs.
  RunResult r = run_xx(single, {"-tfnothing", "-ty"}, {{"PATH", path}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("D2:can't find symbol 'nothing'\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("has been built"), std::string::npos) << r.out;
  // No function at all: D4 drops the hierarchy, and the run still completes.
  RecordWriter data;
  data.module(0, "m.c").rec(kRecObjectDef, 1, 1, "v#int");
  r = run_xx(data, {"-ty"}, {{"PATH", path}});
  EXPECT_NE(r.out.find("D4:no functions in source file - .hie file not built\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("SKERN complete."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("has been built"), std::string::npos) << r.out;
  // Without the viewer on PATH: U7 (skern finds skern2 beside itself).
  fs::create_directories(root_ / "empty");
  r = run_xx(single, {"-ty"}, {{"PATH", (root_ / "empty").string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("U7:can't find arbro.exe\n"), std::string::npos) << r.out;
}

TEST_F(Skern2Run, HierarchyTrimAndRepeatedBodies) {
  EnvChanges env = stand_in_viewer();
  auto nodes = [&]() {
    std::string out, all = read_text(root_ / "arbro.out");
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("node ", 0) == 0) out += l.substr(0, l.find(" flags")) + l.substr(l.find(" by")) + "\n";
    return out;
  };
  // Macros left out of the graph.
  write_file(work() / "talmond.how", "hierarchy = yes\nhie_trim = no_macros\n");
  RunResult r = run_xx(call_graph(), {"-to"}, env);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nodes().find("TWICE"), std::string::npos) << nodes();
  EXPECT_NE(nodes().find("node 3 main|int|void} by [] refs [1 2]\n"), std::string::npos) << nodes();

  // The same function defined in two modules: with -lx the second body adds
  // no edges, and a symbol seen only there is left out of the file.
  RecordWriter w;
  w.module(0, "one.c")
      .rec(kRecFunctionDef, 1, 1, "f#void#void}")
      .rec(kRecCall, 2, 2, "a#void#void}")
      .rec(kRecFunctionEnd, 3, 1)
      .module(1, "two.c")
      .rec(kRecFunctionDef, 1, 1)
      .rec(kRecCall, 2, 3, "b#void#void}")
      .rec(kRecFunctionEnd, 3, 1);
  write_file(work() / "talmond.how", "hierarchy = yes\n");
  r = run_xx(w, {"-to", "-lx"}, env);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nodes(), "node 1 f|void|void} by [] refs [2]\nnode 2 a|void|void} by [1] refs []\n"
                     "node -3 No Func|?| by [] refs []\n");
  r = run_xx(w, {"-to"}, env);
  EXPECT_NE(nodes().find("node 1 f|void|void} by [] refs [2 3]\n"), std::string::npos) << nodes();

  // The statistics describe the table as loaded, before the build reused
  // its memory for the graph.
  r = run_xx(call_graph(), {"-to", "-.0x80"}, env);
  EXPECT_NE(r.out.find("     Hash table has 4409 slots, of which 8 were used.\n"
                       "     Hash table buckets held 8 entries.\n"),
            std::string::npos)
      << r.out;

  // Nothing loaded: no .hie file.
  r = run_xx(RecordWriter(), {"-to"}, env);
  EXPECT_NE(r.out.find("D4:no functions in source file - .hie file not built\n"), std::string::npos)
      << r.out;
}

TEST_F(Skern2Run, DirectStartAndOptionErrors) {
  // skern2 started by hand.
  RunResult r = run("skern2", {"prog.xie"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "U22: You must use skern.exe to invoke skern2.exe\n");

  // Option errors of the pass-2 option file end the run, which removes the
  // record file and both option files (diagnostics bit 0x01 keeps them).
  struct Case {
    std::string option;
    std::string message;
  } cases[] = {
      {"-lt40", "U18:numeric value out of range in '-lt40'\n"},
      {"-snone", "U8: option '-snone' is incorrect or incomplete \n"},
      {"-enone", "U8: option '-enone' is incorrect or incomplete \n"},
      {"-lo", "U8: option '-lo' is incorrect or incomplete \n"},
      {"-tq", "U17:unknown option '-tq' in command line\n"},
      {"-lq", "U17:unknown option '-lq' in command line\n"},
      {"-xrq", "U17:unknown option '-xrq' in command line\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(one_module().save((tmp() / "SKERN000.TMP").string()));
    write_file(tmp() / "SKERN002.TMP", "x\n");
    write_file(tmp() / "SKERN001.TMP", (tmp() / "SKERN002.TMP").string() + "\n" + c.option + "\n");
    r = run("skern2", {"$", (tmp() / "SKERN000.TMP").string(), (tmp() / "SKERN001.TMP").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Abnormal termination"), std::string::npos) << r.out;
    EXPECT_EQ(tmp_files(), std::vector<std::string>{}) << c.option;
  }
  ASSERT_TRUE(one_module().save((tmp() / "SKERN000.TMP").string()));
  write_file(tmp() / "SKERN002.TMP", "x\n");
  write_file(tmp() / "SKERN001.TMP", (tmp() / "SKERN002.TMP").string() + "\n-.1\n-xn\n");
  r = run("skern2", {"$", (tmp() / "SKERN000.TMP").string(), (tmp() / "SKERN001.TMP").string()});
  EXPECT_NE(r.out.find("U6:no output options selected\n"), std::string::npos) << r.out;
  EXPECT_EQ(tmp_files().size(), 3u);
}

}  // namespace
