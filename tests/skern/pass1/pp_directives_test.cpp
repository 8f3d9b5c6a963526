// The preprocessor on the reader's token stream: directives, conditionals,
// includes, compiler emulation, traditional non-keywords, the limits, and
// the macro and include records.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_table.h"
#include "lexer.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "pp_fixture.h"
#include "preprocessor.h"
#include "records.h"
#include "platform/paths.h"

namespace pp_test {
namespace {

namespace fs = std::filesystem;

// One fixture object serves a whole test. Settings, the file table and pp carry over from one
// run() to the next, so a test that changes an option has to put it back before a run that must
// not see it.
class PpModule : public PpFixture {
 public:
  PpModule() {
    // The process id keeps parallel test programs apart and the counter keeps fixtures inside one
    // process apart, so no two fixtures share a directory.
    static std::atomic<int> serial{0};
    dir = fs::temp_directory_path() /
          ("pp_test_" + std::to_string(plat::process_id()) + "_" + std::to_string(serial++));
    fs::create_directories(dir);
    messages.main.set(322);  // as the built-in -e322: only 7 is shown
  }
  // The error_code overload reports a failed removal through ec instead of throwing, and a throw
  // out of a destructor would end the program.
  ~PpModule() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The name may hold a subdirectory, as in "inc/b.h", because the parent directories are created
  // first. Binary mode keeps each "\n" a single byte on every platform. An existing file is
  // overwritten.
  void write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Preprocesses `src` as the module m.c (C++ with `cpp`); the text out.
  std::string run(const std::string& src, bool cpp = false) {
    // Each run replaces the same m.c, so a test that needs two modules runs them one after the
    // other.
    write("m.c", src);
    FileEntry& m = files.enter((dir / "m.c").string());
    if (cpp) m.flags |= kFileCpp;
    Lexer lexer(settings, messages, files, options, nullptr);
    // The order matters: the lexer is attached and the -header files are queued before the module
    // opens, so that their text comes ahead of the module's first line.
    pp.attach(lexer);
    pp.queue_headers(lexer);
    // This is EXPECT, not ASSERT, because googletest's fatal assertions return without a value and
    // so compile only in void functions.
    EXPECT_TRUE(lexer.start_module(m));
    // An exception that leaves the reading skips both end_module and the reset below.
    // ErrorDirective runs the same fixture again after such a throw, so starting a module has to
    // work from that state too.
    messages.module_active = true;
    pp.start_module(cpp);
    std::string text;
    Channel ch{nullptr, &text};
    // With an option processor set, lint comments go into the same string as the tokens, which
    // lets a test compare their order.
    if (options) lexer.preprocess_out = &ch;
    pp.write_preprocessed(lexer, ch);
    pp.end_module();
    messages.module_active = false;
    return text;
  }

  fs::path dir;
  FileTable files;
  // Not owned. A test points this at a local processor and sets it back to null before that local
  // goes out of scope.
  OptionProcessor* options = nullptr;  // lint comments read when set
  // Declared after files, so it is constructed later and destroyed earlier than the table it was
  // given.
  Preprocessor pp{settings, messages, files};
};


// One module and what it must give. The name is used only to label a failure.
struct Case {
  const char* name;
  const char* src;
  const char* out;
  // The numbers in the order shown, repeats included. A suppressed message does not appear, so a
  // missing header counts as 7 and not as 322 and 7.
  std::vector<int> messages;
};

void run_cases(PpModule& f, const std::vector<Case>& cases);

// An #else or #elif belongs to the innermost open #if even in skipped text. In "nested skipped"
// the inner #else therefore prints nothing, and only the outer #elif 1 lets "yes" through. In "two
// elses" the second #else gives 9 and its text stays out.
TEST_F(PpModule, ConditionalsAndTheirMessages) {
  const std::vector<Case> cases = {
      {"if/elif/else", "#define A 2\n#if A == 1\none\n#elif A == 2\ntwo\n#else\nthree\n#endif\n",
       "two\n", {}},
      {"defined both forms", "#define X\n#if defined X && defined(X) && !defined Y\nyes\n#endif\n",
       "yes\n", {}},
      {"nested skipped", "#if 0\n#if 1\nno\n#else\nno\n#endif\n#elif 1\nyes\n#endif\n", "yes\n", {}},
      {"ifdef ifndef", "#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#else\nc\n#endif\n", "a\nc\n",
       {}},
      {"ifdef without name", "#ifdef\nx\n#endif\n#ifdef A B\ny\n#endif\n", "", {87, 87}},
      {"else without if", "#else\n", "", {3}},
      {"endif without if", "#endif\n", "", {5}},
      {"two elses", "#if 1\na\n#else\nb\n#else\nc\n#endif\n", "a\n", {9}},
      {"text after endif", "#if 1\na\n#endif x\n#if 0\n#else y\n#endif\n", "a\n", {544, 544}},
      {"unclosed", "#if 1\na\n", "a\n", {8}},
      {"unknown directive", "#foo bar\n#if 0\n#foo\n#endif\n", "", {16}},
      {"identifier not a macro is 0", "#if UNDEFINED_NAME\nno\n#else\nyes\n#endif\n", "yes\n", {}},
      {"division by zero", "#if 1 / 0\nno\n#endif\n", "", {54}},
      {"macro that expands to no operand", "#define E\n#if E == 1\nno\n#elif E\nno\n#endif\n", "",
       {26, 26}},
      {"a comment in a skipped region hides its # lines",
       "#if 0\n/* Compilers may object to\n   #if defined A && A (x)\n*/\n#endif\nafter\n", "after\n", {}},
      {"skipped literals and lone quotes",
       "#if 0\nchar *s = \"/*\";\ndon't /* x\n#endif */\n#endif\nok\n", "ok\n", {}},
      {"skipped division not evaluated", "#if 0\n#if 1/0\n#endif\n#elif 0 && 1/0\n#endif\n", "", {}},
      {"nine levels", "#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\nd\n"
                      "#endif\n#endif\n#endif\n#endif\n#endif\n#endif\n#endif\n#endif\n#endif\n",
       "d\n", {793}},
      {"predicates", "#assert cpu(x86 64)\n#if #cpu(x86 64) && !#cpu(arm)\nyes\n#endif\n"
                     "#unassert cpu\n#if #cpu(x86 64)\nno\n#endif\n",
       "yes\n", {}},
      {"line directive", "#line 100\n__LINE__\n", "100\n", {}},
      {"line marker needs ++fln", "# 5 \"x.c\"\n", "", {16}},
  };
  run_cases(*this, cases);
}

// The numbers are cleared before each case, so one case's messages cannot count against the next.
// EXPECT lets the remaining cases run after a failure. The settings are left alone, so all cases
// of a table run under the same options.
void run_cases(PpModule& f, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    f.shown.numbers.clear();
    EXPECT_EQ(f.run(c.src), c.out) << c.name;
    EXPECT_EQ(f.shown.numbers, c.messages) << c.name;
  }
}

// F gets a new definition in case after case with no #undef between, and no message is expected
// for that: a module's macros must end with the module. __COUNTER__ likewise starts at 0 again.
TEST_F(PpModule, MacrosInTheTokenStream) {
  // An argument used twice doubles at each level, so f(f(f(G(1)))) holds 2*2*2 = 8 copies of the
  // bad call, yet 131 comes once. The 666 comes once for each nested f, three times here and twice
  // in the next case. In "no paste across an expansion" the blank in "- -" is needed, since "--"
  // would read back as one token.
  const std::vector<Case> cases = {
      {"object and function", "#define N 10\n#define SQ(x) ((x)*(x))\nint a = SQ(N);\n",
       "int a = ((10)*(10));\n", {}},
      {"call over lines", "#define F(a, b) a + b\nF(1,\n  2) end\n", "1 + 2 end\n", {}},
      {"name without parenthesis", "#define F(x) x\nint F;\n", "int F;\n", {123}},
      {"parenthesis on the next line", "#define F(x) [x]\nF\n(1)\n", "[1]\n", {}},
      {"expansion ends in a function name", "#define G F\n#define F(x) <x>\nG(2)\n", "<2>\n", {}},
      {"self reference", "#define foo foo + 1\nfoo\n", "foo + 1\n", {}},
      {"mutual reference", "#define a b\n#define b a\na b\n", "a b\n", {}},
      {"stringize and paste", "#define S(x) #x\n#define P(a,b) a##b\nS(p \"q\") P(x, 1)\n",
       "\"p \\\"q\\\"\" x1\n", {}},
      {"undef", "#define A 1\n#undef A\nA\n", "A\n", {}},
      {"fixed date and time", "__DATE__ __TIME__\n", "\"Mmm dd yyyy\" \"hh:mm:ss\"\n", {}},
      {"a version stringized through two macros",
       "#define MAJ 1\n#define MIN 9\n#define VER MAJ.MIN.4\n#define Q(s) #s\n#define XQ(s) Q(s)\n"
       "XQ(VER) VER XQ(MAJ+ +MIN)\n",
       "\"1.9.4\" 1 . 9 .4 \"1+ +9\"\n", {}},
      {"counter counts per module", "#define NEXT __COUNTER__\n__COUNTER__ NEXT __COUNTER__\n", "0 1 2\n", {}},
      {"counter starts again", "#ifdef __COUNTER__\n__COUNTER__\n#endif\n", "0\n", {}},
      {"no paste across an expansion", "#define M -\n-M\n", "- -\n", {}},
      {"no paste with what follows an expansion", "#define M -\nM-x M+\n", "- -x - +\n", {}},
      {"unterminated call at end of file", "#define F(x) x\nF(1, \n", "F(1,\n", {131}},
      {"wrong argument count", "#define F(x, y) x\nF(1)\n", "F(1)\n", {131}},
      {"failed call in a repeated argument is reported once",
       "#define G(a, b) a\n#define f(x) x x\nf(f(f(G(1))))\n",
       "G(1) G(1) G(1) G(1) G(1) G(1) G(1) G(1)\n", {131, 666, 666, 666}},
      {"unclosed call in a repeated argument is reported once",
       "#define U G(1\n#define G(a) a\n#define f(x) x x\nf(f(U))\n", "G(1 G(1 G(1 G(1\n",
       {131, 666, 666}},
      {"illegal macro name", "#define defined 1\n#define 3\n", "", {136, 136}},
      {"parameter inside a string", "#define Q(x) \"x\"\nQ(1)\n", "\"x\"\n", {607}},
      {"ppw word not active", "#import_not\n", "", {16}},
  };
  run_cases(*this, cases);
  shown.numbers.clear();
  // With fps on, a parameter name inside a string literal of the macro body is replaced, so "x"
  // becomes "1". The 607 comes with the flag off as well as on.
  settings.flags[static_cast<int>(Flag::fps)] = 1;
  EXPECT_EQ(run("#define Q(x) \"x\"\nQ(1)\n"), "\"1\"\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{607});
  // A computed include through a stringizing macro names the file as written.
  shown.numbers.clear();
  // Switched back off because settings last for the whole test.
  settings.flags[static_cast<int>(Flag::fps)] = 0;
  settings.flags[static_cast<int>(Flag::fdi)] = 1;  // beside the including file
  write("found.h", "int found;\n");
  // The second macro is needed because # takes its argument unexpanded: str(H) would give "H".
  // Through xstr, H first becomes found.h, and str then makes "found.h" of it, with no blanks
  // around the dot.
  EXPECT_EQ(run("#define str(s) # s\n#define xstr(s) str(s)\n#define H found.h\n#include xstr(H)\n"),
            "int found;\n");
  EXPECT_TRUE(shown.numbers.empty());
}

TEST_F(PpModule, FileAndLineBuiltins) {
  std::string out = run("a __LINE__\n\nb __LINE__ __FILE__\n");
  // __FILE__ is a string literal: a backslash of the name is written twice.
  std::string file;
  // Only a backslash needs doubling here, so on a platform whose paths have none the name is
  // compared unchanged.
  for (char c : (dir / "m.c").string()) file += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(out, "a 1\nb 3 \"" + file + "\"\n");
  // With fln at its default the same kind of line gives 16, as the last conditional case shows.
  // With 2 it sets both the file name and the number of the line that follows, so __LINE__ there
  // is 40 itself and not 41.
  settings.flags[static_cast<int>(Flag::fln)] = 2;
  EXPECT_EQ(run("# 40 \"other.c\"\n__LINE__ __FILE__\n"), "40 \"other.c\"\n");
}

TEST_F(PpModule, IncludesSearchOrderAndRepeats) {
  write("a.h", "A_H\n");
  write("inc/b.h", "B_H\n");
  write("inc/c", "C_NOEXT\n");
  settings.include_dirs.push_back((dir / "inc").string());
  settings.flags[static_cast<int>(Flag::fdi)] = 1;
  // a.h is found beside the module because fdi is on, and b.h is found only through the inc
  // directory.
  EXPECT_EQ(run("#include \"a.h\"\n#include <b.h>\nend\n"), "A_H\nB_H\nend\n");
  EXPECT_TRUE(shown.numbers.empty());
  // Missing: 322 is suppressed by default, 7 shows; the directive is skipped.
  shown.numbers.clear();
  EXPECT_EQ(run("#include \"none.h\"\nx\n"), "x\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{7});
  // #include twice reads twice with 537; #import reads once.
  shown.numbers.clear();
  EXPECT_EQ(run("#include \"a.h\"\n#include \"a.h\"\n"), "A_H\nA_H\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{537});
  // -header(file): read before the module's first line.
  EXPECT_EQ(Preprocessor::header_line("a.h"), "#include \"a.h\" /* generated from -header(a.h) */\n");
  settings.headers.push_back("a.h");
  // The header's text comes first, but __LINE__ is still 1: a -header file does not shift the
  // module's line numbers.
  EXPECT_EQ(run("first __LINE__\n"), "A_H\nfirst 1\n");
  // Without this, A_H would also stand at the head of every later run in this test.
  settings.headers.clear();
  shown.numbers.clear();
  // The import directive works only after its word is switched on through ppw. A word that is not
  // on gives 16, as "#import_not" does in the macro cases.
  settings.ppw.push_back({true, "import"});
  shown.numbers.clear();
  EXPECT_EQ(run("#import \"a.h\"\n#import \"a.h\"\n"), "A_H\n");
  EXPECT_TRUE(shown.numbers.empty());
  // A macro that expands to the name; fdh appends .h; no name: 12.
  shown.numbers.clear();
  EXPECT_EQ(run("#define H \"a.h\"\n#include H\n"), "A_H\n");
  // <b> names no file as written. With .h appended it is inc/b.h.
  settings.flags[static_cast<int>(Flag::fdh)] = 1;
  EXPECT_EQ(run("#include <b>\n"), "B_H\n");
  // Must be off again for the next run, where <c> has to open inc/c, a file without an extension.
  settings.flags[static_cast<int>(Flag::fdh)] = 0;
  // Only the bare #include gives 12. The list checked below covers the macro and fdh runs as well,
  // since nothing has cleared it in between.
  EXPECT_EQ(run("#include <c>\n#include\n"), "C_NOEXT\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{12});
}

TEST_F(PpModule, IncludeChainsEndAtTheLimits) {
  // A file that includes itself: nine levels give 793, the depth limit
  // refuses the next with 7, and reading goes on.
  write("self.h", "#include \"self.h\"\n");
  shown.numbers.clear();
  // Set here so that the counts below follow from a number in the test and not from the default
  // limit.
  pp.include_depth_limit = 300;
  settings.flags[static_cast<int>(Flag::fdi)] = 1;
  EXPECT_EQ(run("#include \"self.h\"\nafter\n"), "after\n");
  // Every inclusion after the first repeats the header (537).
  std::map<int, int> count;
  for (int n : shown.numbers) ++count[n];
  // The nesting message comes once, not again for each deeper level, and the 299 repeats are one
  // fewer than the limit of 300.
  EXPECT_EQ(count, (std::map<int, int>{{537, 299}, {793, 1}, {7, 1}}));
  // The refusal is the last message: closing the nested files again adds none.
  EXPECT_EQ(shown.numbers.back(), 7);
  // Hostile expansions end with a message, not a hang.
  std::string src = "#define a0 x\n";
  // Each macro doubles the one before it: a1 is two x, a2 is four, and a40 would be 2 to the 40th,
  // about a million million tokens. Full expansion could not finish.
  for (int i = 1; i <= 40; ++i)
    src += "#define a" + std::to_string(i) + " a" + std::to_string(i - 1) + " a" +
           std::to_string(i - 1) + "\n";
  src += "a40\n";
  shown.numbers.clear();
  // The returned text is ignored, because where the expansion is cut off is not part of the test.
  run(src);
  EXPECT_EQ(shown.numbers, std::vector<int>{11});
}

TEST_F(PpModule, CompilerEmulationAndOptions) {
  // No memory model has been chosen yet, and the small-model names are the ones defined.
  settings.compiler = kCompilerMsc;
  EXPECT_EQ(run("M_I86SM _M_I86SM M_I86LM\n"), "1 1 M_I86LM\n");
  // The model names exclude each other: with 'L' the SM name is no longer a macro and is printed
  // as written.
  settings.memory_model = 'L';
  EXPECT_EQ(run("M_I86SM _M_I86LM M_I86LM\n"), "M_I86SM 1 1\n");
  settings.compiler = kCompilerTurbo;  // -cbc
  settings.memory_model = 0;
  // Passing true makes m.c a C++ module. The next run, with the same compiler but as C, leaves
  // __BCPLUSPLUS__ and __cplusplus as plain names, while _talmond is 1 there too.
  EXPECT_EQ(run("__BCPLUSPLUS__ __TURBOC__\n", true), "784 1040\n");
  EXPECT_EQ(run("__BCPLUSPLUS__ __cplusplus _talmond\n"), "__BCPLUSPLUS__ __cplusplus 1\n");
  // Compiler emulation goes back to none, so the __STDC__ below comes from the ansi setting and
  // not from Turbo.
  settings.compiler = kCompilerNone;
  settings.ansi = true;
  EXPECT_EQ(run("__STDC__\n"), "1\n");
  settings.ansi = false;
  // -d and -u in order; -u keeps the name undefined against #define.
  settings.macros.push_back({true, false, "D1", false, "", false, ""});
  // A macro option holds define or undefine, include-names-only, the name, function-like, the
  // parameters, whether a body was given, and the body. D2 here is -d with parameter x and body
  // (x+1). D1 has no body and becomes 1.
  settings.macros.push_back({true, false, "D2", true, "x", true, "(x+1)"});
  settings.macros.push_back({true, false, "U1", false, "", true, "5"});
  settings.macros.push_back({false, false, "U1", false, "", false, ""});
  // U1 was first defined as 5, then undefined, and the later entry wins. The name stays undefined
  // even after the module's own #define, so both uses print U1.
  EXPECT_EQ(run("D1 D2(3) U1\n#define U1 7\nU1\n"), "1 (3+1) U1\nU1\n");
  // A function-like -d definition stands against the module's own.
  EXPECT_EQ(run("#define D2(x) x\n#define D1 9\nD2(3) D1\n"), "(3+1) 9\n");
}

TEST_F(PpModule, PragmasAndTraditionalWords) {
  // While scanning is off, directives are dropped along with the text. The #define of H has no
  // effect, and H is printed as a plain name.
  EXPECT_EQ(run("a\n#pragma talmond_scan off\nhidden\n#define H 1\n#pragma talmond_scan on\nb H\n"),
            "a\nb H\n");
  shown.numbers.clear();
  run("#pragma talmond_comments maybe\n#pragma talmond_scan\n#pragma other stuff\n");
  EXPECT_EQ(shown.numbers, (std::vector<int>{498, 499}));
  settings.reserved_words = {{true, "_to_semi"}, {true, "_gobble"}, {true, "_to_brackets"},
                             {true, "_ignore_init"}};
  // The semicolon inside the parentheses does not end _to_semi, so everything up to and including
  // "z;" goes. _gobble drops the single token c, _to_brackets drops the whole nested [1 [2]], and
  // _ignore_init drops only itself here.
  EXPECT_EQ(run("a _to_semi (x; y) z; b _gobble c d _to_brackets [1 [2]] e _ignore_init f\n"),
            "a b d e f\n");
  // With no bracket after it, _to_brackets drops only itself and leaves g.
  EXPECT_EQ(run("_to_brackets g\n"), "g\n");
  // The conditional cases show that "#foo bar" gives 16. Once the word is on, the whole line is
  // dropped without a message.
  settings.ppw.push_back({true, "foo"});
  shown.numbers.clear();
  EXPECT_EQ(run("#foo anything at all\nx\n"), "x\n");
  EXPECT_TRUE(shown.numbers.empty());
  settings.preprocess_only = true;
  EXPECT_EQ(run("a\n#pragma pack(1)\nb\n"), "a\n#pragma pack(1)\nb\n");
}

TEST_F(PpModule, CompilerHeaderDirectivesAndIfTests) {
  // Two directories hold a limits.h; the first hands on to the second.
  write("inc1/limits.h", "FIRST\n#include_next <limits.h>\n");
  // THIRD must never appear: inc2 is the last directory, so nothing can follow it and the test is
  // 0.
  write("inc2/limits.h", "SECOND\n#if __has_include_next(<limits.h>)\nTHIRD\n#endif\n");
  write("once.h", "#pragma once\nONCE\n");
  // inc1 has to come first, or <limits.h> would find the second header and FIRST would never be
  // read.
  settings.include_dirs = {(dir / "inc1").string(), (dir / "inc2").string()};
  settings.flags[static_cast<int>(Flag::fdi)] = 1;
  // Without +ppw(include_next) the word is unknown (16).
  shown.numbers.clear();
  EXPECT_EQ(run("#include <limits.h>\n"), "FIRST\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{16});
  // The whole list is replaced, and both words stay on for every case below, so the tables need no
  // 16.
  settings.ppw = {{true, "include_next"}, {true, "warning"}};
  const std::vector<Case> cases = {
      {"include_next goes on after the current directory", "#include <limits.h>\n",
       "FIRST\nSECOND\n", {}},
      {"include_next in the module searches every directory", "#include_next <limits.h>\n",
       "FIRST\nSECOND\n", {}},
      {"pragma once", "#include \"once.h\"\n#include \"once.h\"\n_Pragma(\"once\") x\n",
       "ONCE\nx\n", {}},
      {"has_include", "#if __has_include(<limits.h>) && !__has_include(\"none.h\")\nyes\n#endif\n",
       "yes\n", {}},
      {"has_include through a macro", "#define H <limits.h>\n#if __has_include(H)\nyes\n#endif\n",
       "yes\n", {}},
      {"the tests count as defined", "#if defined(__has_include) && defined __has_feature\n"
       "#ifdef __has_builtin\nyes\n#endif\n#endif\n#ifndef __has_attribute\nno\n#endif\n",
       "yes\n", {}},
      {"attribute builtin and feature tests are 0",
       "#if __has_attribute(noreturn) || __has_builtin(__builtin_expect) || "
       "__has_feature(address_sanitizer) || __has_c_attribute(deprecated)\nno\n#else\nyes\n#endif\n",
       "yes\n", {}},
      {"defined from an expansion", "#define X\n#define D defined(X) && defined X\n#if D\nyes\n#endif\n",
       "yes\n", {}},
      {"defined from a function-like expansion",
       "#define HAVE(f) defined(HAVE_##f)\n#define HAVE_A 0\n#if HAVE(A) && !HAVE(B)\nyes\n#endif\n",
       "yes\n", {}},
      {"a macro of a test's name is expanded", "#define __has_feature(x) 1\n#if __has_feature(y)\nyes\n#endif\n",
       "yes\n", {}},
      {"warning shows the line and reading goes on", "#warning look here\nafter\n", "after\n", {}},
      {"unicode literals keep their prefix", "char *a = u8\"x\"; int b = u'y' + U'z'; void *c = u\"w\";\n",
       "char *a = u8\"x\"; int b = u'y' + U'z'; void *c = u\"w\";\n", {}},
  };
  // Emptied so that the search after the cases cannot match text written earlier. The #warning
  // line goes to this output without adding a message number, which is why its case lists none.
  out.clear();
  run_cases(*this, cases);
  EXPECT_NE(out.find("#warning look here\n"), std::string::npos) << out;

  // A wrapper header read twice, first beside the module and then through
  // the first -i directory (the module's own folder): the second reading's
  // #include_next goes on after that directory, to the real header.
  write("wrap.h", "#ifdef IN_WRAP\n#include_next <wrap.h>\n#else\n#define IN_WRAP\nWRAP\n"
                  "#include_next <wrap.h>\n#endif\n");
  write("inc2/wrap.h", "REAL\n");
  // The module's own folder is both the place of the including file and the first -i directory, so
  // wrap.h can be reached in two ways.
  settings.include_dirs = {dir.string(), (dir / "inc2").string()};
  messages.main.set(537);  // the wrapper is read again
  // The first reading defines IN_WRAP, prints WRAP and asks for the next wrap.h, which is the same
  // file again through the first -i directory. IN_WRAP now selects the other branch, and that one
  // goes on to inc2 and prints REAL.
  run_cases(*this, {{"a wrapper found in two places", "#include \"wrap.h\"\n", "WRAP\nREAL\n", {}}});
}

TEST_F(PpModule, PragmaOperatorActsAsTheDirective) {
  settings.preprocess_only = true;
  // The operator stands in the middle of a line, but a directive needs a line of its own, so the
  // text is broken before and after it. In P, #x makes the string "weak f" that _Pragma then
  // unpacks.
  EXPECT_EQ(run("a _Pragma(\"pack(1)\") b\n#define P(x) _Pragma(#x)\nP(weak f) c\n"),
            "a\n#pragma pack(1)\nb\n#pragma weak f\nc\n");
  // The operator form switches scanning off just as the directive does, so "hidden" is dropped
  // until the directive switches it on again.
  EXPECT_EQ(run("_Pragma(\"talmond_scan off\")\nhidden\n#pragma talmond_scan on\nshown\n"), "#pragma talmond_scan off\nshown\n");
  // Pragmas about macros and header reading have had their effect: the
  // preprocessed text leaves them out.
  EXPECT_EQ(run("#pragma push_macro(\"X\")\n#pragma clang deprecated(X)\n#pragma GCC poison y\n"
                "#pragma once\n#pragma GCC diagnostic push\nz\n"),
            "#pragma GCC diagnostic push\nz\n");
}

TEST_F(PpModule, WidestIntegerArithmeticInIf) {
  // LP64 sizes: int 32 bits, long and long long 64.
  settings.sizes[static_cast<int>(Size::l)] = 8;
  // In 32 bits both 1<<31 and 0x7fffffff + 1 wrap to -2147483648, so neither is above 0. In 64
  // bits both are 2147483648. The 64-bit long set above changes nothing, because the constants
  // have type int.
  const char* src = "#if (1<<31) > 0 && (0x7fffffff + 1) > 0\nwide\n#else\nnarrow\n#endif\n";
  EXPECT_EQ(run(src), "narrow\n");
  // Now the arithmetic is done in the widest type, whatever type the constants have.
  settings.pp_intmax = true;
  EXPECT_EQ(run(src), "wide\n");
  EXPECT_TRUE(shown.numbers.empty());
}

TEST_F(PpModule, ErrorDirective) {
  // The directive ends the run by an exception, so there is no returned text to compare, only the
  // recorded message.
  EXPECT_THROW(run("#error stop here\n"), FatalStop);
  ASSERT_EQ(shown.numbers, std::vector<int>{309});
  EXPECT_EQ(shown.texts[0], "#error stop here");
  // With 309 suppressed the run goes on to its end without a throw, yet the line itself is still
  // written to the output.
  messages.main.set(309);
  shown.numbers.clear();
  out.clear();
  run("#error quiet\n");
  EXPECT_TRUE(shown.numbers.empty());
  EXPECT_EQ(out, "#error quiet\n");
  // A line continued by a splice is given whole.
  messages.main.clear(309);
  // The texts are a separate list from the numbers and would still hold the earlier message.
  shown.texts.clear();
  EXPECT_THROW(run("#error \"first part\" \\\n  \"second part\"\n"), FatalStop);
  ASSERT_EQ(shown.texts.size(), 1u);
  // The blank before the backslash and the two that begin the next line come out as a single
  // blank.
  EXPECT_EQ(shown.texts[0], "#error \"first part\" \"second part\"");
}

// The records of a module: kind, number and text.
struct Rec {
  // The low 13 bits of the record's first word.
  int kind;
  std::uint32_t number;
  // Empty when the record carries no text.
  std::string text;
};

TEST_F(PpModule, MacroAndIncludeRecords) {
  write("r.h", "#define R 1\n");
  std::string rec = (dir / "rec.tmp").string();
  settings.record_output = true;
  settings.record_file = rec;
  settings.flags[static_cast<int>(Flag::fdi)] = 1;
  settings.macros.push_back({true, false, "OPT", false, "", false, ""});
  {
    // The writer lives in its own block and is closed at the end of it, so the file is complete
    // before it is read back below.
    RecordWriter writer(settings, messages);
    // A second preprocessor is needed because the fixture's pp was built without a record writer.
    Preprocessor p(settings, messages, files, &writer);
    write("m.c", "#include \"r.h\"\n#define F(a, b) a ## b + #a\nF(x, y) OPT R\n#undef R\nOPT\n");
    FileEntry& m = files.enter((dir / "m.c").string());
    Lexer lexer(settings, messages, files, nullptr, nullptr);
    p.attach(lexer);
    ASSERT_TRUE(lexer.start_module(m));
    p.start_module(false);
    std::string text;
    Channel ch{nullptr, &text};
    p.write_preprocessed(lexer, ch);
    p.end_module();
    writer.close();
  }
  std::ifstream in(rec, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first two bytes come before the records and are skipped, so the walk starts at offset 2.
  ASSERT_GE(bytes.size(), 2u);
  std::vector<Rec> recs;
  std::size_t i = 2;
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be negative, and
  // its sign bits would spoil the values put together below.
  auto u = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  // Each record starts with eight bytes, low byte first: the code in bytes 0 and 1, and the number
  // in bytes 4 to 7. Bytes 2 and 3 are not looked at.
  while (i + 8 <= bytes.size()) {
    unsigned code = u(i) | u(i + 1) << 8;
    std::uint32_t number = u(i + 4) | u(i + 5) << 8 | u(i + 6) << 16 | std::uint32_t(u(i + 7)) << 24;
    i += 8;
    std::string t;
    // The top bit of the code says that text follows, ended by a zero byte. That byte has to be
    // stepped over too, or the next record would be read one byte early.
    if (code & 0x8000) {
      while (i < bytes.size() && bytes[i]) t += bytes[i++];
      ++i;
    }
    recs.push_back({static_cast<int>(code & 0x1FFF), number, t});
  }
  std::vector<int> kinds;
  for (const Rec& r : recs) kinds.push_back(r.kind);
  // In order: r.h opened (2), R defined (33), r.h closed (3), F defined (33), F, OPT and R used
  // (112 each), R undefined (36), OPT used again (112).
  EXPECT_EQ(kinds, (std::vector<int>{2, 33, 3, 33, 112, 112, 112, 36, 112}));
  EXPECT_EQ(recs[1].text, "R#1");
  // Parameters are stored by position and not by name, so a becomes <1> and b becomes <2>.
  EXPECT_EQ(recs[3].text, "F#<1>##<2> + #<1>");
  EXPECT_EQ(recs[5].text, "OPT#pre-defined");  // first record of an option macro
  EXPECT_EQ(recs[8].text, "");                 // later records carry no text
  EXPECT_EQ(recs[5].number, recs[8].number);
  EXPECT_EQ(recs[1].number, recs[6].number);   // R defined, used, undefined: one symbol
  EXPECT_EQ(recs[6].number, recs[7].number);
}


TEST_F(PpModule, LongOutputKeepsTokensApart) {
  // More than one output buffer of text on one line: the tokens on both
  // sides of each buffer boundary stay apart.
  std::string line;
  // Each turn adds 17 characters, for example "unsigned long v0 ", so the line is 340000
  // characters long.
  for (int i = 0; i < 20000; ++i) line += "unsigned long v" + std::to_string(i % 7) + " ";
  std::string out = run(line + "\n");
  std::string want = line;
  // The blank after the last token is not printed. The line end takes its place.
  want.back() = '\n';
  EXPECT_EQ(out, want);
}

// The preprocessor program on a small project: its text is accepted by the
// system C compiler.
TEST(PpProgram, ProjectTextIsAcceptedByTheSystemCompiler) {
  const char* bin = std::getenv("TT_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::string gcc;
  // A compiler of this platform: the POSIX places only hold POSIX programs.
  for (const char* c : {"/usr/bin/gcc", "/usr/bin/cc"})
    if (plat::program_file_name("cc") == "cc" && fs::exists(c)) {
      gcc = c;
      break;
    }
  // The test is skipped before the temporary directory is made, so nothing is left behind.
  if (gcc.empty()) GTEST_SKIP() << "no system C compiler";
  fs::path tmp = fs::temp_directory_path() / ("pp_program_" + std::to_string(plat::process_id()));
  fs::create_directories(tmp);
  std::string project = std::string(SKERN1_FIXTURES) + "pp/project/";
  std::string out = (tmp / "main.i").string();
  // The argument list includes the program's own name as its first entry, so the real options
  // start at the second.
  plat::SpawnResult r = plat::spawn_program(
      std::string(bin) + "/" + plat::program_file_name("skern1_pp"),
      {"skern1_pp", "--out=" + out, "-i" + project + "include", "-i" + project, project + "main.c"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);  // no message under the built-in defaults
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  EXPECT_NE(text.find("static const int table_2[] = { 1, 2, 3, ((2 << 8) | 7) };"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"version \" \"2\" \".\" \"7\""), std::string::npos) << text;
  EXPECT_NE(text.find("int MAX = 3;"), std::string::npos) << text;
  // With -x c the file is taken as ordinary C and goes through gcc's own preprocessor again, so
  // the text has to survive that as well. -fsyntax-only writes no object file.
  plat::SpawnResult g = plat::spawn_program(gcc, {"gcc", "-fsyntax-only", "-x", "c", out});
  ASSERT_TRUE(g.started);
  EXPECT_EQ(g.exit_status, 0) << text;
  std::error_code ec;
  fs::remove_all(tmp, ec);
}


TEST_F(PpModule, LimitsOfCModules) {
  std::string many;
  // 1030 macros, and P after them, go past the limit of 1024. M1029 is used later to show that
  // macros beyond the limit still work.
  for (int i = 0; i < 1030; ++i) many += "#define M" + std::to_string(i) + " " + std::to_string(i) + "\n";
  std::string params = "#define P(";
  std::string args;
  // Builds parameters p0 to p31 and arguments 0 to 31, which is 32 of each and one more than the
  // limit.
  for (int i = 0; i < 32; ++i) {
    params += (i ? ", p" : "p") + std::to_string(i);
    args += (i ? ", " : "") + std::to_string(i);
  }
  // The body is the last parameter, the one beyond the limit, so the 31 in the output shows that
  // it is still bound to its argument.
  params += ") p31\n";
  std::string src = many + params + "M1029 P(" + args + ")\n";
  shown.numbers.clear();
  EXPECT_EQ(run(src), "1029 31\n");
  // 1024 macros of the module, 31 parameters, 31 arguments of a call.
  EXPECT_EQ(shown.numbers, (std::vector<int>{793, 793, 793}));
  ASSERT_EQ(shown.texts.size(), 3u);
  EXPECT_NE(shown.texts[0].find("macros in module"), std::string::npos);
  EXPECT_NE(shown.texts[1].find("macro parameters"), std::string::npos);
  EXPECT_NE(shown.texts[2].find("macro arguments"), std::string::npos);
  shown.numbers.clear();
  EXPECT_EQ(run(src, true), "1029 31\n");  // C++: no such limits
  EXPECT_TRUE(shown.numbers.empty());
}


TEST_F(PpModule, EmacroSuppressionsHoldInsideTheExpansionOnly) {
  // 'far' is a non-ANSI reserved word (950); -emacro(950, F) keeps it quiet
  // inside the expansion of F, and only there.
  OptionProcessor processor(settings, messages);
  options = &processor;
  settings.reserved_words = {{true, "far"}};
  NamedSuppression e;
  e.kind = NamedSuppression::Kind::Macro;
  e.pattern = "F";
  e.numbers.set(950);
  messages.emacro.push_back(e);
  shown.numbers.clear();
  // Three far reach the output, but only two 950 are shown: one from the expansion of G and one
  // from the bare word. The one from F is quiet.
  EXPECT_EQ(run("#define F far x\n#define G far y\nF G far\n"), "far x far y far\n");
  EXPECT_EQ(shown.numbers, (std::vector<int>{950, 950}));
  // The macro stays an ordinary one of the module: it can be redefined.
  EXPECT_EQ(run("#define F 1\n#undef F\n#define F 2\nF\n"), "2\n");
  // The processor is a local and the fixture outlives it, so the pointer must not stay set.
  options = nullptr;
}

TEST_F(PpModule, TraditionalWordsInsideExpansions) {
  // The word comes from an expansion; what it drops comes from the source.
  settings.reserved_words = {{true, "_gobble"}, {true, "_to_semi"}};
  // G becomes _gobble, which takes b from the source. S becomes _to_semi, which takes "d;". That
  // leaves a, c and e.
  EXPECT_EQ(run("#define G _gobble\n#define S _to_semi\na G b c S d; e\n"), "a c e\n");
  settings.compiler = kCompilerWh;  // '@' and the token after it are dropped
  EXPECT_EQ(run("x @ y z\n"), "x z\n");
}


TEST_F(PpModule, IncludeEnvironmentPathOrderAndIncludeNameMacros) {
  write("env/e.h", "FROM_ENV\n");
  write("q.h", "FROM_MODULE_DIR\n");
  write("inc/q.h", "FROM_I_DIR\n");
  settings.include_dirs.push_back((dir / "inc").string());
  settings.flags[static_cast<int>(Flag::fdi)] = 1;
  // The setting holds the name of the variable. The directory comes from its value in the
  // environment.
  settings.incvar = "PP_TEST_INCLUDE";
  plat::set_env("PP_TEST_INCLUDE", (dir / "env").string());
  // -#d: a macro seen only while an include name is read.
  settings.macros.push_back({true, true, "HDR", false, "", true, "<e.h>"});
  // HDR stands for <e.h> in the #include but is printed unchanged on the next line. q.h exists in
  // two places, and without QPATH the module's own directory wins over inc.
  EXPECT_EQ(run("#include HDR\nHDR\n#include \"q.h\"\n"), "FROM_ENV\nHDR\nFROM_MODULE_DIR\n");
  // QPATH: 'v' first finds the -i directory before the including file's.
  plat::set_env("QPATH", std::string("vp"));
  EXPECT_EQ(run("#include \"q.h\"\n"), "FROM_I_DIR\n");
  // The environment belongs to the process and not to the fixture, so both variables are removed
  // for the tests that follow.
  plat::set_env("QPATH", std::nullopt);
  plat::set_env("PP_TEST_INCLUDE", std::nullopt);
  // A name longer than 139 characters: 11.
  shown.numbers.clear();
  // The name has 140 + 2 = 142 characters. The directive is dropped with one message and reading
  // goes on with x.
  EXPECT_EQ(run("#include \"" + std::string(140, 'n') + ".h\"\nx\n"), "x\n");
  EXPECT_EQ(shown.numbers, std::vector<int>{11});
}


// The records of the preprocessor read by skern2 (skern -xx): every macro
// with its definition, uses and undefinition, and the files in the heading.
TEST(PpProgram, ListingShowsMacrosAndIncludes) {
  const char* bin_env = std::getenv("TT_BIN_DIR");
  ASSERT_NE(bin_env, nullptr);
  std::string bin = bin_env;
  fs::path root = fs::temp_directory_path() / ("pp_listing_" + std::to_string(plat::process_id()));
  // A directory left by an earlier process with the same id would otherwise mix its files with
  // this run's.
  fs::remove_all(root);
  fs::create_directories(root / "tmp");
  // The project is copied because the outputs are written beside its sources, and the fixture tree
  // must stay unchanged.
  fs::copy(std::string(SKERN1_FIXTURES) + "pp/project", root / "work", fs::copy_options::recursive);
  std::string work = (root / "work").string();
  plat::SpawnResult p = plat::spawn_program(
      bin + "/" + plat::program_file_name("skern1_pp"), {"skern1_pp", "--out=" + work + "/main.i", "--records=" + work + "/prog.xie",
                           "-i" + work + "/include", "-i" + work, work + "/main.c"});
  ASSERT_TRUE(p.started);
  // Kept as an optional, so that a TMP that was not set is unset again and not left as an empty
  // string.
  std::optional<std::string> old_tmp = plat::get_env("TMP");
  plat::set_env("TMP", (root / "tmp").string());
  std::string cwd = plat::current_directory();
  // skern is given only the bare name prog, so it has to run in the directory that holds prog.xie.
  ASSERT_TRUE(plat::set_current_directory(work));
  plat::SpawnResult r = plat::spawn_program(bin + "/" + plat::program_file_name("skern"), {"skern", "-xxprog"});
  // The directory and TMP are restored before the next ASSERT, since a failing one returns at once
  // and would leave them changed for other tests.
  plat::set_current_directory(cwd);
  plat::set_env("TMP", old_tmp);
  ASSERT_TRUE(r.started);
  std::ifstream in(root / "work" / "main.lst");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string lst = ss.str();
  // The heading names the three files, config.h once however it was found.
  std::string heading = lst.substr(0, lst.find("Usage symbols"));
  // The module as it was named; the headers as found, with the platform's separator.
  EXPECT_NE(heading.find(work + "/main.c,"), std::string::npos) << heading;
  for (const char* f : {"/config.h,", "/include/util.h"})
    EXPECT_NE(heading.find(plat::normalize_path(work + f)), std::string::npos) << f << "\n" << heading;
  EXPECT_EQ(heading.find(plat::normalize_path("./config.h")), std::string::npos) << heading;
  EXPECT_NE(lst.find("MAX, macro: ((<1>) > (<2>) ? (<1>) : (<2>))"), std::string::npos) << lst;
  EXPECT_NE(lst.find("CONFIG_H, macro: (Empty Replacement List)"), std::string::npos) << lst;
  EXPECT_NE(lst.find("__LINE__, pre-defined"), std::string::npos) << lst;
  // MAX: defined in util.h line 5, used on line 19, undefined on line 23.
  std::size_t max = lst.find("MAX, macro:");
  // Must stop here on failure, because substr with npos as its start would throw.
  ASSERT_NE(max, std::string::npos);
  // The entry ends at the first blank line, so the line numbers checked below cannot come from
  // another symbol.
  std::string entry = lst.substr(max, lst.find("\n\n", max) - max);
  EXPECT_NE(entry.find("5#"), std::string::npos) << entry;
  EXPECT_NE(entry.find("19     23u"), std::string::npos) << entry;
  std::error_code ec;
  fs::remove_all(root, ec);
}


TEST_F(PpModule, LintCommentsStayInOrderInThePreprocessedText) {
  OptionProcessor processor(settings, messages);
  options = &processor;
  settings.preprocess_only = true;
  std::string line;
  // 9000 tokens of five characters each make 45000 characters between the two lint comments, so
  // the second one comes after buffered text has already been written.
  for (int i = 0; i < 9000; ++i) line += "tok" + std::to_string(i % 10) + " ";
  std::string out = run("a\n/*lint -e714 */ b\n" + line + "\n//lint -e715\nc\n");
  std::size_t c1 = out.find("/*lint -e714 */"), b = out.find(" b\n"), c2 = out.find("//lint -e715");
  ASSERT_NE(c1, std::string::npos) << out.substr(0, 200);
  ASSERT_NE(c2, std::string::npos);
  // The checks compare positions: a, the first comment, b, the long line, the second comment, c. A
  // comment written straight out while tokens still wait in a buffer would come too early.
  EXPECT_LT(out.find("a"), c1);
  EXPECT_LT(c1, b);
  EXPECT_LT(out.find("tok9"), c2);  // after a whole output buffer of tokens
  EXPECT_LT(c2, out.rfind("c"));
  options = nullptr;
}

}  // namespace
}  // namespace pp_test
