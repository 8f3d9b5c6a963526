// skern1 run as a program: the refusal of direct use, the built-in message
// layout, '?', environment words, the option snapshot, the fatal stop, and
// the module loop: module records, default extensions, repeated names,
// preprocess-only output and the hand-over to the second pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "record_file.h"
#include "skern_e2e.h"

namespace {

// The texts of the module-start records (kind 1).
std::vector<std::string> module_texts(const std::string& bytes) {
  std::vector<std::string> names;
  for (const Record& r : read_records(bytes))
    if (r.kind == 1) names.push_back(r.text);
  return names;
}

using skern_e2e::read_file;
using skern_e2e::read_text;

class Skern1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    program = std::string(bin) + "/" + plat::program_file_name("skern1");
    dir = skern_e2e::fresh_test_dir("skern1_e2e_").string() + plat::path_separator();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "skern1");
    plat::SpawnResult r = plat::spawn_program(program, args);
    EXPECT_TRUE(r.started);
    return r.exit_status;
  }
  std::string qview() const { return "-qview=" + dir + "rec.tmp"; }
  std::string run_output(std::vector<std::string> args) {
    std::string out = dir + "stdout.txt";
    args.insert(args.begin(), "skern1");
    plat::ChildProcess c = plat::start_child(program, args, {out, ""});
    EXPECT_TRUE(c.started);
    EXPECT_TRUE(plat::wait_child(c, 20000));
    last_status = c.exit_status;
    return read_text(out);
  }
  int last_status = -1;

  std::string program, dir;
};

TEST_F(Skern1Test, RefusesDirectUse) {
  EXPECT_EQ(run({}), 0);
  // With -qview not first, no option is processed: -os would create its file.
  EXPECT_EQ(run({"-os(" + dir + "out.txt)", qview(), "-zz"}), 0);
  EXPECT_FALSE(plat::file_exists(dir + "out.txt"));
  EXPECT_FALSE(plat::file_exists(dir + "rec.tmp"));  // no record file either
  // The same options after -qview are processed.
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz"}), 1);
  EXPECT_TRUE(plat::file_exists(dir + "out.txt"));
}

TEST_F(Skern1Test, BuiltInDefaultsGiveTheCodedLayout) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz", "-e72", "-yy"}), 1);
  EXPECT_EQ(read_text(dir + "out.txt"), "U38/72: Bad option '-zz'\n");
}

TEST_F(Skern1Test, LintObjectModuleEndsTheRunWithTheCounter) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz", "m.LOB", "-yy"}), 1);
  EXPECT_EQ(read_text(dir + "out.txt"), "U38/72: Bad option '-zz'\n");  // -yy was never read
}

TEST_F(Skern1Test, SummaryIsPrintedAndTheRunGoesOn) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "?", "-zz"}), 1);
  std::string out = read_text(dir + "out.txt");
  std::string tail = "---------------- END OF OPTIONS ---------------------\nU38/72: Bad option '-zz'\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_NE(out.find("Flag Options"), std::string::npos);
  EXPECT_NE(out.find("fhg  hierarchy uses graph. chars (ON)"), std::string::npos);
}

TEST_F(Skern1Test, EnvironmentWordIsExpandedAndReadAgain) {
  std::ofstream(dir + "x.lnt") << "-os(" << dir << "out.txt) -zz\n";
  auto home = plat::get_env("HOME");
  ASSERT_TRUE(plat::set_env("HOME", dir.substr(0, dir.size() - 1)));
  int status = run({qview(), "%HOME%\\x.lnt"});
  plat::set_env("HOME", home);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_text(dir + "out.txt"), "U38/72: Bad option '-zz'\n");
}

TEST_F(Skern1Test, SnapshotMatchesGolden) {
  EXPECT_EQ(run({qview(), "-esym(714,alpha)", "-emacro((550),M)", "-sp8", "-os(" + dir + "out.txt)",
                 "-elibsym(1714)", "-wlib(2)", "+vof", "-ov(" + dir + "snap.txt)", "++ov(golden)"}),
            0);
  EXPECT_EQ(read_text(dir + "snap.txt"), read_text(std::string(SKERN1_FIXTURES) + "snapshot.golden"));
}

TEST_F(Skern1Test, FatalMessageWritesTheErrorLogAndEndsWithCounterPlusOne) {
  EXPECT_EQ(run({qview(), "-width(0)", "-os(" + dir + "out.txt)", "-ov(" + dir + "log.txt)", "-zz",
                 dir + "missing.lnt", "-yy"}),
            3);
  EXPECT_EQ(read_text(dir + "log.txt"), "ERROR 307 Can't open indirect file: " + dir + "missing.lnt\n");
  EXPECT_EQ(read_text(dir + "out.txt"), "U38/72: Bad option '-zz'\nU38/307: Can't open indirect file: " +
                                            dir + "missing.lnt\n");
  // -zero: status 0 even after the fatal stop.
  EXPECT_EQ(run({qview(), "-zero", dir + "missing.lnt"}), 0);
}

TEST_F(Skern1Test, ModulesAreRecordedOnceEachInTheOrderNamed) {
  std::ofstream(dir + "a.c") << "#define A 1\nint a = A;\n";
  std::ofstream(dir + "b.c") << "int b;\n";
  EXPECT_EQ(run({qview(), dir + "a.c", dir + "b.c", dir + "a.c"}), 0);
  EXPECT_EQ(module_texts(read_file(dir + "rec.tmp")),
            (std::vector<std::string>{dir + "a.c", dir + "b.c"}));
  // The annotation after the quoted name travels with the module record.
  EXPECT_EQ(run({qview(), "\"" + dir + "b.c\"note\""}), 0);
  EXPECT_EQ(module_texts(read_file(dir + "rec.tmp")), std::vector<std::string>{dir + "b.c#note"});
}

TEST_F(Skern1Test, NameWithoutExtensionTriesTheDefaults) {
  struct Case {
    std::vector<std::string> files;  // created in the directory
    int status;                      // -zz inside m.lnt counts one message
    std::string module;              // the module read ("" none)
  };
  const std::vector<Case> cases = {
      {{"m.lnt", "m.c"}, 1, ""},
      {{"m.cpp", "m.c"}, 0, "m.cpp"},
      {{"m.cxx", "m.c"}, 0, "m.cxx"},
      {{"m.c", "m"}, 0, "m.c"},
      {{"m"}, 0, "m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    for (const char* f : {"m.lnt", "m.cpp", "m.cxx", "m.c", "m"}) std::filesystem::remove(dir + f);
    std::filesystem::remove(dir + "rec.tmp");
    for (const std::string& f : c.files)
      std::ofstream(dir + f) << (f == "m.lnt" ? "-zz\n" : "int x;\n");
    EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", dir + "m"}), c.status);
    std::vector<std::string> expected;
    if (!c.module.empty()) expected.push_back(dir + c.module);
    EXPECT_EQ(module_texts(read_file(dir + "rec.tmp")), expected);
  }
}

TEST_F(Skern1Test, ModuleThatDoesNotOpenIsFatalAndDeletesTheDriverFiles) {
  for (const char* f : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"}) std::ofstream(dir + f) << "x";
  std::string q = "-qview(" + dir + "SKERN000.TMP," + dir + "SKERN001.TMP)";
  std::string out = run_output({q, "-width(0)", dir + "missing.c"});
  EXPECT_EQ(last_status, 2);  // the fatal message counts, plus one
  EXPECT_EQ(out, "U38/305: Unable to open module: " + dir + "missing.c\n");
  for (const char* f : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"})
    EXPECT_FALSE(plat::file_exists(dir + f)) << f;
}

TEST_F(Skern1Test, HandOverStartsThePass2ProgramWithFourArguments) {
#ifdef _WIN32
  GTEST_SKIP() << "the stand-in second pass is a shell script, which Windows cannot start";
#endif
  // A stand-in second pass that writes its arguments and ends with 7.
  std::string pass2 = dir + "pass2";
  std::ofstream(pass2) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << dir << "args.txt\"\nexit 7\n";
  std::filesystem::permissions(pass2, std::filesystem::perms::owner_all);
  std::ofstream(dir + "a.c") << "int a;\n";
  std::string rec = dir + "rec.tmp";
  EXPECT_EQ(run({"-qview(" + rec + ",opts.tmp," + pass2 + ")", dir + "a.c", "-zz"}), 7);
  EXPECT_EQ(read_text(dir + "args.txt"), pass2 + "\n$\n" + rec + "\nopts.tmp\n");
  // The record file was complete before the hand-over.
  EXPECT_EQ(module_texts(read_file(rec)), std::vector<std::string>{dir + "a.c"});

  // A program that cannot be started: 318 with the system error number; the
  // record file stays.
  std::string out = run_output({"-qview(" + rec + ",opts.tmp," + dir + "none/pass2)", "-width(0)", dir + "a.c"});
  EXPECT_EQ(last_status, 2);
  std::string tail = ": Can't exec, errno = 2\n";
  EXPECT_NE(out.find("U38/318: "), std::string::npos) << out;
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_TRUE(plat::file_exists(rec));
}

// The macro records of a run (kinds 33, 36 and 112) as "kind@line:number text".
TEST_F(Skern1Test, MacroRecordsAcrossModules) {
  std::string header = "#define HY 7\n";
  for (int i = 0; i < 9; ++i) header += "int h" + std::to_string(i) + ";\n";
  std::ofstream(dir + "long.h") << header;
  std::ofstream(dir + "hello.h") << "#ifndef HELLO_H\n#define HELLO_H\n#define TWO 2\n#endif\n";
  // The first use after an #include is recorded; an #undef of a name never
  // defined leaves its 'u' use.
  std::ofstream(dir + "a.c") << "#include \"long.h\"\nHY first_after_include;\n#include \"hello.h\"\n"
                                "int a = TWO;\n#undef NEVER\n";
  std::ofstream(dir + "b.c") << "#include \"hello.h\"\nint b = TWO;\n";
  ASSERT_EQ(run({qview(), "-e*", dir + "a.c", dir + "b.c"}), 0);
  std::string got;
  for (const Record& r : read_records(read_file(dir + "rec.tmp")))
    if (r.kind == 33 || r.kind == 36 || r.kind == 112)
      got += std::to_string(r.kind) + "@" + std::to_string(r.line) + ":" + std::to_string(r.number) +
             (r.text.empty() ? "" : " " + r.text) + "\n";
  // hello.h's macros are one symbol each across both modules: defined
  // once (the header-repeat rule), used by both.
  std::vector<std::string> lines;
  std::stringstream in(got);
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find(':')) + l.substr(l.find(' ') == std::string::npos ? l.size() : l.find(' ')));
  EXPECT_EQ(lines, (std::vector<std::string>{"33@1 HY#7", "112@2", "33@2 HELLO_H#", "33@3 TWO#2", "112@4",
                                             "36@5 NEVER#", "112@2"}))
      << got;
  auto number_of = [&](const std::string& text) {
    std::size_t at = got.find(" " + text);
    std::size_t colon = got.rfind(':', at);
    return got.substr(colon + 1, at - colon - 1);
  };
  std::string two = number_of("TWO#2");
  EXPECT_NE(got.find("112@4:" + two + "\n"), std::string::npos) << got;
  EXPECT_NE(got.rfind("112@2:" + two + "\n"), std::string::npos) << got;  // b.c's use
}

TEST_F(Skern1Test, MemoryVerbosityReportsTheMemoryInUse) {
  std::ofstream(dir + "a.c") << "int a;\n";
  std::string out = run_output({qview(), "-vsm", dir + "a.c"});
  std::string head = "Module:  " + dir + "a.c, consumed ";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
  long bytes = std::atol(out.c_str() + head.size());
  EXPECT_GT(bytes, 0) << out;
}

// Preprocessed text: lint comments on the lines they stood on, and their
// -d, -u and -c acting at once.
TEST_F(Skern1Test, PreprocessedLintComments) {
  // Written in binary: the // comment's line ends in CR LF on every platform.
  std::ofstream(dir + "d.c", std::ios::binary)
      << "int x;\n/*lint -dXX=5 */\nXX\n/*lint -cmsc */\nM_I86\n/*lint -uXX */ XX\n"
         "a /*lint -e1 */ b\n//lint -e2\r\nc /*lint -e3 */\n/*lint -e4 */ /*lint -e5 */\nd\n";
  EXPECT_EQ(run_output({qview(), "-p", dir + "d.c"}),
            "/*lint -e725*/\nint x;\n/*lint -dXX=5 */\n5\n/*lint -cmsc */\n1\n/*lint -uXX */ XX\n"
            "a /*lint -e1 */ b\n//lint -e2\nc /*lint -e3 */\n/*lint -e4 */ /*lint -e5 */\nd\n");
}

TEST_F(Skern1Test, PreprocessOnlyWritesTheTokensWithinTheWidth) {
  std::ofstream(dir + "p.c") << "#define N 10\nint  table[N] = { 1, 2 };\nchar *s = \"a b c d\";\n";
  struct Case {
    std::string option;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"-p", "/*lint -e725*/\nint table[10] = { 1, 2 };\nchar *s = \"a b c d\";\n"},
      {"-p(12)", "/*lint -e725*/\nint\ntable[10] =\n{ 1, 2 };\nchar *s =\n\"a b c d\";\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(run_output({qview(), c.option, dir + "p.c"}), c.expected);
    EXPECT_EQ(last_status, 0);
  }
}

TEST_F(Skern1Test, HeaderOptionIsTheFirstIncludeOfEachModule) {
  std::ofstream(dir + "hd.h") << "#define HDR 42\n";
  std::ofstream(dir + "a.c") << "int a = HDR;\n";
  std::ofstream(dir + "b.c") << "int b = HDR;\n";
  std::string header = "-header(" + dir + "hd.h)";
  EXPECT_EQ(run_output({qview(), "-p", header, dir + "a.c", dir + "b.c"}),
            "/*lint -e725*/\nint a = 42;\n/*lint -e725*/\nint b = 42;\n");
  EXPECT_EQ(last_status, 0);
  // A header that does not open: 7 in each module, and the module is read.
  std::string out = run_output({qview(), "-p", "-header(" + dir + "none.h)", dir + "a.c"});
  EXPECT_NE(out.find("U38/7:"), std::string::npos) << out;
  EXPECT_NE(out.find("int a = HDR;"), std::string::npos) << out;
  EXPECT_EQ(last_status, 1);
}

TEST_F(Skern1Test, ScopedOptionsHoldForTheModulesInsideOnly) {
  plat::make_directory(dir + "inc");
  std::ofstream(dir + "inc" + plat::path_separator() + "h.h") << "int from_h;\n";
  std::ofstream(dir + "hd.h") << "#define HD 1\n";
  std::ofstream(dir + "a.c") << "int a = X + HD;\n#include <h.h>\n";
  std::ofstream(dir + "b.c") << "int b = X + HD;\n#include <h.h>\n";
  std::string out = run_output({qview(), "-p", "-dX=0", "+scope", "-dX=2", "-i" + dir + "inc",
                                "-header(" + dir + "hd.h)", dir + "a.c", "-scope", dir + "b.c"});
  std::size_t b = out.find("int b = 0 + HD;\n");
  ASSERT_NE(b, std::string::npos) << out;
  EXPECT_LT(out.find("int a = 2 + 1;\n"), out.find("int from_h;"));
  EXPECT_LT(out.find("int from_h;"), b);
  // b.c no longer has the scope's directory: its include is not found.
  EXPECT_EQ(out.find("from_h", b), std::string::npos) << out;
  EXPECT_NE(out.find("U38/7:"), std::string::npos) << out;
  // A -scope without its +scope is a bad option.
  out = run_output({qview(), "-scope"});
  EXPECT_NE(out.find("Bad option '-scope'"), std::string::npos) << out;
}

TEST_F(Skern1Test, WhichModulesAreRead) {
  std::ofstream(dir + "a.c") << "int a;\n";
  std::ofstream(dir + "b.c") << "int b;\n";
  // --u inside x.lnt (depth 1) reads the modules named there, not those of
  // the file y.lnt it names (depth 2).
  std::ofstream(dir + "x.lnt") << "--u " << dir << "a.c " << dir << "y.lnt\n";
  std::ofstream(dir + "y.lnt") << dir << "b.c\n";
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> modules;
  };
  const std::vector<Case> cases = {
      {"wildcard", {dir + "?.c"}, {dir + "a.c", dir + "b.c"}},
      {"--u", {dir + "x.lnt"}, {dir + "a.c"}},
      // b.c passed over below the limit is still read, silently, later on.
      {"--u, then the name again", {"+e617", dir + "x.lnt", dir + "b.c"}, {dir + "a.c", dir + "b.c"}},
      {"-ov stops module reading", {"-ov(" + dir + "log.txt)", dir + "a.c"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir + "rec.tmp");
    std::vector<std::string> args = {qview()};
    args.insert(args.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(run(args), 0);
    std::vector<std::string> got = module_texts(read_file(dir + "rec.tmp"));
    std::sort(got.begin(), got.end());  // directory order is the system's
    EXPECT_EQ(got, c.modules);
  }
}

// The built-in layout: the source line of the message's position, then the
// indicator under the offending character, then the message. Between
// modules there is no position, so a word after a module has no location.
TEST_F(Skern1Test, MessagesShowTheLineOfTheirPositionAndPointAtIt) {
  const std::string m = dir + "m.c";
  const std::string ind = "\x1e\n";
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> before, after;  // words before and after the module name
    std::string expected;
  } cases[] = {
      {"illegal characters on two lines", "int a;\nint bbbbbbbbbbbb @;\nint c; @\n", {}, {},
       "int bbbbbbbbbbbb @;\n" + std::string(17, ' ') + ind + "U38/27: file " + m +
           ", line 2: Illegal character (0x40)\nint c; @\n" + std::string(7, ' ') + ind +
           "U38/27: file " + m + ", line 3: Illegal character (0x40)\n"},
      {"CR LF line ends", "int b @;\r\n", {}, {},
       "int b @;\n" + std::string(6, ' ') + ind + "U38/27: file " + m +
           ", line 1: Illegal character (0x40)\n"},
      {"comment within comment", "int a;\n/* a /* b */\n", {"+e602"}, {},
       "/* a /* b */\n" + std::string(5, ' ') + ind + "U38/602: file " + m +
           ", line 2: Comment within comment\n"},
      {"unclosed comment: the last line, past its end", "int z;\n/* open\n", {}, {},
       "/* open\n" + std::string(7, ' ') + ind + "U38/1: file " + m +
           ", line 2: Unclosed Comment (" + m + " line 2)\n"},
      {"after a directive: the directive's line", "int z;\n#if 1\n", {}, {},
       "#if 1\n" + ind + "U38/8: file " + m + ", line 2: Unclosed #if (" + m + " line 2)\n"},
      {"a word after the module has no location", "int a;\n", {}, {"-zz"},
       "U38/72: Bad option '-zz'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(m, std::ios::binary) << c.text;
    std::vector<std::string> args = {qview(), "-v", "-width(0)"};
    args.insert(args.end(), c.before.begin(), c.before.end());
    args.push_back(m);
    args.insert(args.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(run_output(args), c.expected);
  }
}

TEST_F(Skern1Test, LibraryFlagAppliesToTheNextModuleOnly) {
  // 7 is shown in the ordinary module only: -elib(7) suppresses it in
  // library modules.
  std::ofstream(dir + "a.c") << "#include \"none.h\"\n";
  std::ofstream(dir + "b.c") << "#include \"none.h\"\n";
  std::string out = run_output({qview(), "-width(0)", "-hF1", "-elib(7)", "-library", dir + "a.c", dir + "b.c"});
  EXPECT_EQ(last_status, 1);
  EXPECT_EQ(out, "Module:  " + dir + "a.c\nModule:  " + dir + "b.c\nU38/7: file " + dir +
                     "b.c, line 1: Unable to open include file: none.h\n");
}

TEST_F(Skern1Test, SecondUseAsModuleOfAnIncludeFileIs617) {
  std::ofstream(dir + "m.h") << "int m;\n";
  std::ofstream(dir + "a.c") << "#include \"" << dir << "m.h\"\n";
  std::string out = run_output({qview(), "-width(0)", "+e617", dir + "a.c", dir + "m.h"});
  EXPECT_EQ(out, "Module:  " + dir + "a.c\nU38/617: " + dir +
                     "m.h is both a module and an include file\nModule:  " + dir + "m.h\n");
  EXPECT_EQ(last_status, 1);
  EXPECT_EQ(module_texts(read_file(dir + "rec.tmp")), (std::vector<std::string>{dir + "a.c", dir + "m.h"}));
}

TEST_F(Skern1Test, LibraryDeclarationFileHead) {
  std::ofstream(dir + "a.c") << "int a;\n";
  EXPECT_EQ(run({qview(), "-ol(" + dir + "lib.lnt)", "-dFOO=1", "-uBAR", dir + "a.c"}), 0);
  EXPECT_EQ(read_text(dir + "lib.lnt"), "/*lint -library -dFOO=1 -uBAR */\nextern int a;\n");
  // Without a module no declaration file is written.
  std::filesystem::remove(dir + "lib.lnt");
  EXPECT_EQ(run({qview(), "-ol(" + dir + "lib.lnt)"}), 0);
  EXPECT_FALSE(plat::file_exists(dir + "lib.lnt"));
}

TEST_F(Skern1Test, PreprocessedTextGoesToTheOtFile) {
  std::ofstream(dir + "a.c") << "int a;\n";
  std::ofstream(dir + "b.c") << "int b;\n";
  EXPECT_EQ(run_output({qview(), "-p", "-ot(" + dir + "pp.txt)", dir + "a.c", dir + "b.c"}), "");
  EXPECT_EQ(read_text(dir + "pp.txt"), "/*lint -e725*/\nint a;\n/*lint -e725*/\nint b;\n");
}

// The messages a module raises, as "number@line" words from the kind-5
// records, for a source and a few options.
TEST_F(Skern1Test, MessagesOfAModule) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> options;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"//lint !e27, LF", "int a @; //lint !e27\nint b @;\n", {}, "27@2"},
      {"//lint !e27, CR LF", "int a @; //lint !e27\r\nint b @;\r\n", {}, "27@2"},
      {"LINTED covers its line", "/* LINTED */ @\nint b;\n@\n", {}, "27@3"},
      {"-e( ends with its expression", "int x;\n/*lint -e(27) */ @;\nint y;\n@\n", {}, "27@4"},
      {"-e{ ends with its block", "void f(void) /*lint -e{27} */ { @; @; }\n@\n", {}, "27@2"},
      {"#error ends the run", "#error stop\nint @;\n", {}, "309@1"},
      {"#error goes on under icb", "#error stop\nint @;\n", {"-cicb"}, "309@1 27@2"},
      {"#error goes on under a lint comment's icb", "/*lint -cicb */\n#error stop\nint @;\n", {},
       "309@2 27@3"},
      {"-A reports non-ANSI constructs", "int a; // note\n", {"-A"}, "950@1"},
      {"-w[] in a lint comment", "int x;\n/*lint -w[] */\nint @;\n", {}, "72@2 27@3"},
      {"illegal character in a #define", "#define AT x@y\n#if 0\n#define B @\n#endif\n", {}, "27@1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir + "rec.tmp");
    std::ofstream(dir + "m.c", std::ios::binary) << c.source;
    std::vector<std::string> args = {qview(), "-os(" + dir + "out.txt)"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir + "m.c");
    run(args);
    std::string got;
    for (const Record& r : read_records(read_file(dir + "rec.tmp")))
      if (r.kind == 5) got += (got.empty() ? "" : " ") + std::to_string(r.number) + "@" + std::to_string(r.line);
    EXPECT_EQ(got, c.expected);
  }
}

// A directive continued by splices is reported on the line it starts on,
// with that line shown; a message before the module's first line (about the
// include of -header) has no location.
TEST_F(Skern1Test, PlacesOfSplicedDirectivesAndOfTheHeaderInclude) {
  std::string m = dir + "s.c";
  std::ofstream(m, std::ios::binary)
      << "int a;\n#error stop \\\n here\n#warning look \\\n  here \\\n  too\nint b;\n";
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-width(0)", "-cicb", "+ppw(warning)",
                 "-header(nothere.h)", m}),
            2);
  EXPECT_EQ(read_text(dir + "out.txt"),
            "Module:  " + m + "\n"
            "U38/7: Unable to open include file: nothere.h\n"
            "#error stop \\\n"
            " \x1e\n"
            "U38/309: file " + m + ", line 2: #error stop here\n"
            "#warning look here too\n");
  std::string lines;
  for (const Record& r : read_records(read_file(dir + "rec.tmp")))
    if (r.kind == 5) lines += std::to_string(r.number) + "@" + std::to_string(r.line) + " ";
  EXPECT_EQ(lines, "7@0 309@2 ");
}

TEST_F(Skern1Test, ExitStatus) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string tail;  // the end of standard output
  };
  std::string log = "-os(" + dir + "msgs.txt)";
  const std::vector<Case> cases = {
      {{log, "-zz", "-yy"}, 2, ""},
      {{log, "-zero", "-zz", "-yy"}, 0, ""},
      {{log, "-zz", "+fpa"}, 1, "Type any key to terminate:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    std::vector<std::string> args = {qview()};
    args.insert(args.end(), c.words.begin(), c.words.end());
    std::string out = run_output(args);
    EXPECT_EQ(last_status, c.status);
    ASSERT_GE(out.size(), c.tail.size());
    EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
  }
}

}  // namespace
