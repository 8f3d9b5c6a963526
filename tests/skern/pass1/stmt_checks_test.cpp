// The statement checks of skern1 run as the program: switch and case
// labels, return modes of bodies and calls (also across modules), the
// indentation of statements, and the smaller statement checks (for (),
// constant conditions, stray tokens, the unreachable marks, try).
#include <sstream>

#include "parse_fixture.h"

namespace {

using parse_fixture::ParseTest;

// The messages as "line number" words, in order.
std::string lines_and_numbers(const std::string& messages) {
  std::string got;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find('@'), space = line.find(' ');
    if (at == std::string::npos || space == std::string::npos || space < at) continue;
    if (!got.empty()) got.push_back(' ');
    got += line.substr(at + 1, space - at - 1) + " " + line.substr(0, at);
  }
  return got;
}

struct Case {
  const char* source;    // the module
  const char* messages;  // "line number" words, in order
};

class StmtChecks : public ParseTest {
 protected:
  // Runs each case with the messages `on` enabled and compares.
  void expect_cases(const std::vector<Case>& cases, const std::vector<std::string>& on) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.source);
      run_text(c.source, on);
      EXPECT_EQ(lines_and_numbers(messages), c.messages) << messages;
    }
  }
};

const std::vector<std::string> kSwitchMessages = {"+e616", "+e137", "+e408", "+e787", "+e788",
                                                  "+e744", "+e764", "+e130", "+e527"};

TEST_F(StmtChecks, SwitchCasesAreCheckedAgainstTheSwitch) {
  expect_cases(
      {
          // Two of three enumerators without default: 787 once, at the end.
          {"enum color { RED, GREEN, BLUE };\nint f(enum color c) {\n  switch (c) {\n"
           "  case RED: return 1;\n  case GREEN: return 2;\n  }\n  return 0;\n}\n",
           "7 787"},
          // With a default: 788.
          {"enum color { RED, GREEN, BLUE };\nint f(enum color c) {\n  switch (c) {\n"
           "  case RED: return 1;\n  default: return 2;\n  }\n}\n",
           "7 788 7 788"},
          // A range covers its enumerators; the same one twice is 137.
          {"enum color { RED, GREEN, BLUE };\nint f(enum color c) {\n  switch (c) {\n"
           "  case RED ... GREEN: return 1;\n  case GREEN: return 2;\n  case BLUE: return 3;\n"
           "  }\n  return 0;\n}\n",
           "5 137"},
          // A constant of another type than the expression: 408 both ways.
          {"enum color { RED, GREEN, BLUE }; enum shape { ROUND = 5 };\nint f(enum color c, int x) {\n"
           "  switch (x) { case RED: break; default: return 0; }\n"
           "  switch (c) { case 7: case ROUND: default: return 0; }\n}\n",
           "3 408 4 408 4 408 5 788 5 788 5 788"},
          // An inner switch on the same enumeration is an ordinary switch.
          {"enum color { RED, GREEN, BLUE };\nint f(enum color c, enum color d) {\n  switch (c) {\n"
           "  case RED: switch (d) { case RED: return 4; }\n  return 1;\n"
           "  case GREEN: case BLUE: return 2;\n  }\n  return 0;\n}\n",
           "5 744"},
          // Other switches: 764 without a case, 744 without a default.
          {"int f(int x) {\n  switch (x) { default: break; }\n  switch (x) { case 1: break; }\n"
           "  return 0;\n}\n",
           "3 764 4 744"},
          // The expression must be integral.
          {"int f(double d) {\n  switch (d) { case 1: break; default: break; }\n  return 0;\n}\n",
           "2 130"},
      },
      kSwitchMessages);
}

TEST_F(StmtChecks, FlowIntoACaseIsReportedUnlessMarked) {
  auto body = [](const char* inside) {
    return std::string("int g(int);\nint f(int x) {\n  switch (x) {\n  case 0:\n") + inside +
           "  case 9:\n    return 1;\n  default:\n    return 0;\n  }\n}\n";
  };
  const Case cases[] = {
      {"    x++;\n", "6 616"},                               // falls into case 9
      {"    x++;\n    /* fall through */\n", ""},          // marked
      {"    x++;  // FALLTHROUGH\n", ""},
      {"    x++;\n    /* Falls-thru. */\n", ""},
      {"    x++;\n    /* intentionally fall through */\n", ""},
      {"    x++;\n    /* fallback */\n", "7 616"},          // not a mark
      {"    x++;\n    __attribute__((fallthrough));\n", ""},
      {"    x++;\n    [[fallthrough]];\n", ""},
      {"    x++;\n    __attribute__((unused));\n", "7 616"},
      {"    if (x) { g(x); /* fall through */ }\n", ""},
      {"    if (x) return 2;\n", "6 616"},                    // the if can complete
      {"    return 2;\n", ""},                                // cannot complete
      {"  case 1:\n", ""},                                    // label after label
      {"    { x++; }\n", "6 616"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_text(body(c.source), kSwitchMessages);
    EXPECT_EQ(lines_and_numbers(messages), c.messages) << messages;
  }
}

const std::vector<std::string> kReturnMessages = {"+e533", "+e534", "+e144", "+e82"};

TEST_F(StmtChecks, ReturnModesOfBodiesAndCalls) {
  expect_cases(
      {
          // Bodies: returns against the function's type, the reachable end.
          {"void v(void) { return 1; }\nint i(int x) { if (x) return; }\nint main(void) { }\n"
           "void w(void) { return v(); }\n",
           "1 82 1 533 2 533 2 533"},
          // Declared functions: a dropped value is 534 wherever it is dropped.
          {"int g(int);\nvoid v(void);\nvoid f(int x) {\n  g(x);\n  (void)g(x);\n"
           "  x = g(x) + 1;\n  x ? g(1) : g(2);\n  x = (g(3), 4);\n  v();\n  if (g(5)) v();\n}\n",
           "4 534 7 534 7 534 8 534"},
          // Undeclared functions: the first call notes the mode, a later
          // call of the other mode is compared with it.
          {"int f(int x) {\n  x = u(1);\n  u(2);\n  w(3);\n  x = w(4);\n  w(5);\n  return x;\n}\n",
           "3 534 5 144"},
      },
      kReturnMessages);
  // The location of the note is the first call's line.
  run_text("void f(void) {\n  w(3);\n  if (w(4)) f();\n}\n", kReturnMessages);
  EXPECT_NE(messages.find("144@3 Non-existent return value for w, compare with line 2, file "),
            std::string::npos)
      << messages;
}

TEST_F(StmtChecks, ReturnModeNotesMeetAcrossModules) {
  // A body in one module, implicit calls in another: the call that uses the
  // value is compared with the body that gives none (144), and a body that
  // gives none after a call used its value is reported at the body (533).
  write("a.c", "void g(void) { }\n");
  write("b.c", "int f(void) {\n  return g();\n}\n");
  run({"a.c", "b.c"}, kReturnMessages);
  EXPECT_NE(messages.find("144@2 Non-existent return value for g, compare with line 1, file "),
            std::string::npos)
      << messages;
  write("c.c", "int f(void) {\n  return h() + 1;\n}\n");
  write("d.c", "void h(void) {\n}\n");
  run({"c.c", "d.c"}, kReturnMessages);
  EXPECT_NE(messages.find("533@2 function h should return a value (see line 2, file "), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("c.c)"), std::string::npos) << messages;
}

const std::vector<std::string> kIndentMessages = {"+e525", "+e725", "+e539"};

TEST_F(StmtChecks, IndentationFollowsTheControlStatements) {
  auto body = [](const char* inside) {
    return std::string("int g(int);\n#define CALL(a, b) g(a + b)\n#define ONCE(s) do { s; } while (0)\n"
                       "int f(int x) {\n") + inside + "  return x;\n}\n";
  };
  const Case cases[] = {
      {"  if (x)\n  x = 1;\n", "6 725"},                     // body at the if's column
      {"  if (x)\n x = 1;\n", "6 525"},                      // to its left
      {"  if (x)\n    x = 1;\n    x = 2;\n", "7 539"},       // after it, indented
      {"  while (x)\n    x--;\n  x = 2;\n", ""},
      {"  if (x)\n  {\n    x = 1;\n  }\n", ""},              // '{' at the column
      {"  switch (x)\n  {\n  case 1:\n    x = 1;\n  }\n", ""},
      {"  if (x) {\n  } else if (x)\n    x = 1;\n  x = 2;\n", ""},
      {"  if (x) x = 1;\n    else x = 2;\n", ""},            // else is no statement
      {"  if (x) x = 1; if (x)\n    x = 2;\n      x = 3;\n", ""},  // the second if is not checked
      {"  for (;;)\n    if (x)\n      break;\n    x = 3;\n", "8 539"},
      {"  if (x)\n    CALL(x,\n         x);\n  x = 2;\n", ""},  // a macro over two lines
      {"  if (x)\n    ONCE(x++);\n  ONCE(x--);\n", ""},
      {"  if (x)\n    x = 1;\n  else\n  x = 2;\n", "8 725"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_text(body(c.source), kIndentMessages);
    EXPECT_EQ(lines_and_numbers(messages), c.messages) << messages;
  }
  // The location names the control statement's line.
  run_text(body("  if (x)\n  x = 1;\n"), kIndentMessages);
  EXPECT_NE(messages.find("725@6 Expected positive indentation from line 5, file "), std::string::npos)
      << messages;
}

TEST_F(StmtChecks, SmallerStatementChecks) {
  expect_cases(
      {
          // for () is for (;;): the loop does not complete.
          {"int f(int x) {\n  for ()\n    x++;\n  return x;\n}\n", "2 150 4 527"},
          // Conditions with a known value.
          {"int f(int x) {\n  if (0) x++;\n  while (1) { break; }\n  do x++; while (0);\n"
           "  for (; 2; ) break;\n  if (&x) x++;\n  if (\"s\") x++;\n  if (x) x++;\n  return x;\n}\n",
           "2 774 3 774 4 774 5 774 6 774 7 774"},
          // Tokens that cannot begin a statement are skipped to the next ';'.
          {"int f(int x) {\n  else x = 1;\n  ) x = 2;\n  return x;\n}\n", "2 42 3 42"},
          // The user says the point is not reached: no 527, no 533.
          {"void stop(void);\nint f(int x) {\n  if (x) return 1;\n  stop();\n  /* NOTREACHED */\n}\n", ""},
          {"void stop(void);\nint f(int x) {\n  stop();\n  /*lint -unreachable */\n  x++;\n}\n", ""},
          // try in C: 149, and the block is read.
          {"int f(int x) {\n  try { x++; }\n  return x;\n}\n", "2 149"},
      },
      {"+e150", "+e527", "+e533", "+e774", "+e42", "+e149"});
  // In C++ try and its handlers are statements; the handler's parameter
  // is a variable of its block.
  write("m.cpp", "int f(int x) {\n  try { x++; }\n  catch (int e) { x = e; }\n  catch (...) { }\n  return x;\n}\n");
  std::vector<Record> rs = run({"m.cpp"}, {"+e149", "+e533"});
  EXPECT_EQ(messages, "");
  EXPECT_EQ(events_on(rs, 3), "32:e 80:e 81:x");
  // A template inside a function is read past with 1047; a constructor
  // gives no value back.
  write("t.cpp", "struct S { S() { return 1; } };\nint f(int x) {\n  template <class T> T g(T t) { return t; }\n"
                 "  return x;\n}\n");
  run({"t.cpp"}, {"+e1047", "+e533"});
  EXPECT_EQ(lines_and_numbers(messages), "1 533 3 1047") << messages;
}

}  // namespace
