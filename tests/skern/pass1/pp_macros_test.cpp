// Macro definitions and expansion: the stored replacement lists, the
// expansion of tricky calls (checked against the system C compiler's
// preprocessor where the two agree), the messages of calls, and the limits
// against hostile definitions.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "pp_fixture.h"
#include "pp_scan.h"

namespace pp_test {
namespace {

std::string stored(std::string_view def, bool fps = false) {
  Macro m;
  DefineProblems p;
  if (!parse_definition(def, m, p, fps)) return "<bad>";
  std::string s;
  for (char c : m.body) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) s += "\\" + std::to_string(u) + ";";
    else s += c;
  }
  return s;
}

TEST(PpDefinition, StoredReplacementLists) {
  struct Case {
    const char* def;
    const char* body;
  };
  const Case cases[] = {
      {"A", ""},
      {"A   1   +\t 2  ", "1 + 2"},
      {"A(x) x", "\\1;\\244;\\0;"},
      {"A (x) x", "(x) x"},  // a blank before '(': object-like
      {"A(x,y) y x y", "\\1;\\244;\\1; \\1;\\244;\\0; \\1;\\244;\\1;"},
      {"A(x) #x", "\\1;\\248;\\0;"},
      {"A(x) # x", "\\1;\\248;\\0;"},
      {"A(x,y) x ## y", "\\1;\\245;\\0;\\1;\\247;\\1;\\245;\\1;"},
      {"A(x) x##_t", "\\1;\\245;\\0;\\1;\\247;_t"},
      {"A(x) ## x", "## \\1;\\244;\\0;"},  // '##' at an end joins nothing
      {"A(...) f(__VA_ARGS__)", "f(\\1;\\244;\\0;)"},
      {"A(x) \"x\"", "\"x\""},
      {"A /* c */ 1 /* d */", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(stored(c.def), c.body) << c.def;
  EXPECT_EQ(stored("A(x) \"x\"", true), "\"\\1;\\243;\\0;\"");
}

TEST(PpDefinition, ProblemsFound) {
  struct Case {
    const char* def;
    bool ok, no_name, illegal, bad_params;
    int in_strings;
  };
  const Case cases[] = {
      {"", false, true, false, false, 0},
      {"3 x", false, true, false, false, 0},
      {"defined 1", false, false, true, false, 0},
      {"A(x", false, false, false, true, 0},
      {"A(x,) 1", false, false, false, true, 0},
      {"A(1) 1", false, false, false, true, 0},
      {"A(x, ...) x", true, false, false, false, 0},
      {"A(x) \"x and x\" 'x'", true, false, false, false, 1},
  };
  for (const Case& c : cases) {
    Macro m;
    DefineProblems p;
    EXPECT_EQ(parse_definition(c.def, m, p, false), c.ok) << c.def;
    EXPECT_EQ(p.no_name, c.no_name) << c.def;
    EXPECT_EQ(p.illegal_name, c.illegal) << c.def;
    EXPECT_EQ(p.bad_params, c.bad_params) << c.def;
    EXPECT_EQ(static_cast<int>(p.params_in_strings.size()), c.in_strings) << c.def;
  }
}

std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> v;
  const char* p = text.data();
  const char* end = p + text.size();
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end))
    v.emplace_back(t.text);
  return v;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : " ") + t;
  return s;
}

class PpExpand : public PpFixture {
 protected:
  // Runs a fixture file: #define and #undef lines go to the table, the
  // other lines are expanded as one text.
  std::string run_fixture(const std::string& path) {
    std::ifstream in(path);
    std::string line, body, result;
    auto flush = [&] {
      result += expand(body) + "\n";
      body.clear();
    };
    while (std::getline(in, line)) {
      if (line.rfind("#define ", 0) == 0) {
        flush();
        define(line.substr(8));
      } else if (line.rfind("#undef ", 0) == 0) {
        flush();
        if (Macro* m = table.entry(line.substr(7))) m->undefined = true;
      } else {
        body += line + "\n";
      }
    }
    flush();
    return result;
  }
};

// The system C compiler's preprocessor output of a file, or "" when there
// is no compiler to ask.
std::string system_preprocess(const std::string& path) {
  std::string gcc;
  for (const char* c : {"/usr/bin/gcc", "/usr/local/bin/gcc", "/usr/bin/cc"})
    if (std::FILE* f = std::fopen(c, "rb")) {
      std::fclose(f);
      gcc = c;
      break;
    }
  if (gcc.empty()) return "";
  std::string out = ::testing::TempDir() + "pp_tricky_gcc.i";
  plat::SpawnResult r =
      plat::spawn_program(gcc, {"gcc", "-E", "-P", "-x", "c", path, "-o", out});
  if (!r.started || r.exit_status != 0) return "";
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(PpExpand, TrickyCallsAgreeWithTheSystemPreprocessor) {
  std::string path = std::string(SKERN1_FIXTURES) + "pp/tricky.c";
  std::string ours = run_fixture(path);
  std::string theirs = system_preprocess(path);
  if (theirs.empty()) GTEST_SKIP() << "no system C preprocessor";
  EXPECT_EQ(joined(tokens(ours)), joined(tokens(theirs)));
  // A function-like name without '(' is left alone (the token stream
  // warns with 123; held texts do not).
  EXPECT_TRUE(shown.numbers.empty());
}

TEST_F(PpExpand, ExpectedExpansions) {
  define("f(x) (x + 1)");
  define("obj f");
  define("self self");
  define("a b");
  define("b a");
  define("s(x) #x");
  define("xs(x) s(x)");
  define("p(x, y) x ## y");
  define("lp (");
  define("fl() __LINE__ __FILE__");
  Macro& line = table.enter("__LINE__");
  line.body = std::string{char(kMarkByte), char(kMarkLine)};
  Macro& file = table.enter("__FILE__");
  file.body = std::string{char(kMarkByte), char(kMarkFile)};
  Macro& date = table.enter("__DATE__");
  date.body = std::string{char(kMarkByte), char(kMarkDate)};
  Macro& time = table.enter("__TIME__");
  time.body = std::string{char(kMarkByte), char(kMarkTime)};
  expander.file_name = "dir\\a.c";
  expander.line = 12;
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"obj(2)", "(2 + 1)"},
      {"self", "self"},
      {"a", "a"},  // a -> b -> a: the first is hidden
      {"s(\"a\\b\")", "\"\\\"a\\\\b\\\"\""},
      {"p(+, =)", "+="},
      {"p(, )", ""},
      {"f lp 1)", "f( 1)"},      // a '(' from an expansion is not a call's
      {"fl()", "12 \"dir\\\\a.c\""},
      {"__DATE__ __TIME__", "\"Mmm dd yyyy\" \"hh:mm:ss\""},
      {"f(f(2))", "((2 + 1) + 1)"},
      {"f((a, b))", "((a, b) + 1)"},
      // Stringized through one more level: blanks only where the source had them.
      {"xs(foo.h)", "\"foo.h\""},
      {"xs(a+++b)", "\"a+++b\""},
      {"xs(v1.2.3)", "\"v1.2.3\""},
      {"xs(a  +  b)", "\"a + b\""},
      {"xs(obj(1)+x)", "\"(1 + 1)+x\""},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.in;
  EXPECT_TRUE(shown.numbers.empty());
}

TEST_F(PpExpand, CallProblemsAreMessages) {
  define("f(x) x");
  define("two(x, y) x y");
  define("twice(x) x + x");
  define("bare(x) x * 2");
  define("wrapped(x) (x) * 2");
  define("V(o) ((o)->v)");
  define("G(o) get(o)");
  struct Case {
    const char* in;
    std::vector<int> messages;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"two(1)", {131}, "two(1)"},
      {"two(1, 2, 3)", {131}, "two(1, 2, 3)"},
      {"f(1", {131}, "f(1"},
      {"twice(i++)", {666}, "i++ + i++"},
      {"twice(g())", {666}, "g() + g()"},
      {"twice(i + 1)", {665}, "i + 1 + i + 1"},
      {"bare(a + b)", {665}, "a + b * 2"},
      {"wrapped(a + b)", {}, "(a + b) * 2"},
      {"bare(-a)", {}, "-a * 2"},
      // No side effects: a member access through a macro, a cast, sizeof.
      {"twice(V(a))", {}, "((a)->v) + ((a)->v)"},
      {"twice(p->n)", {}, "p->n + p->n"},
      {"twice((int)sizeof(T))", {}, "(int)sizeof(T) + (int)sizeof(T)"},
      {"twice(G(a))", {666}, "get(a) + get(a)"},  // a macro that calls
  };
  for (const Case& c : cases) {
    shown.numbers.clear();
    EXPECT_EQ(expand(c.in), c.out) << c.in;
    EXPECT_EQ(shown.numbers, c.messages) << c.in;
  }
}

TEST_F(PpExpand, HostileDefinitionsEndWithAMessage) {
  // Each level doubles the text: 2^40 names without a limit.
  define("a0 x");
  for (int i = 1; i <= 40; ++i)
    define("a" + std::to_string(i) + " a" + std::to_string(i - 1) + " a" + std::to_string(i - 1));
  expander.budget = 1 << 12;
  std::string r = expand("a40");
  EXPECT_EQ(shown.numbers, std::vector<int>{11});
  EXPECT_NE(r.find("a"), std::string::npos);  // the rest is left unexpanded
  // Calls nested in arguments far beyond reason.
  define("n(x) x");
  expander.max_text = 1 << 20;
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "n(";
  deep += "1";
  deep += std::string(5000, ')');
  shown.numbers.clear();
  expand(deep);
  EXPECT_EQ(shown.numbers, std::vector<int>{11});
  // A text longer than the expansion limit: 303.
  define("big(x) x x x x x x x x");
  expander.max_text = 64;
  shown.numbers.clear();
  EXPECT_THROW(expand("big(0123456789)"), FatalStop);
  EXPECT_EQ(shown.numbers, std::vector<int>{303});
}

}  // namespace
}  // namespace pp_test
