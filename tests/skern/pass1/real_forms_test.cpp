// Forms of real C projects that skern1 reads as their compilers do, under
// the default message set: parenthesized function names of definitions,
// enumerations written inside a header's struct seen by several modules,
// and a #if operand that a macro expands to nothing.
#include "parse_fixture.h"

namespace {

using parse_fixture::ParseTest;

TEST_F(ParseTest, ParenthesizedFunctionNamesKeepTheirParameters) {
  // "(name)(params)" defines name with its parameters in scope; a pointer
  // inside the parentheses makes the parameters those of the pointed-to type.
  run_text("static int (f)(int x) { return x; }\n"
           "int (*(g)(int y))[3] { static int a[3]; return y ? &a : 0; }\n"
           "int (*h)(int z);\n"
           "int k(void) { return f(1) + (g(2) != 0) + z; }\n");
  EXPECT_EQ(messages, "40@4 Undeclared identifier (z)\n");
}

TEST_F(ParseTest, EnumeratorsInsideAHeadersStructInEveryModule) {
  write("h.h", "typedef struct { int n; enum { A0, A1, } k; struct { enum { B0 } b; } in; } S;\n"
               "static int is_a1(S *s) { return s->k == A1; }\n");
  write("a.c", "#include \"h.h\"\nint m1(S *s) { return is_a1(s) + A0 + B0; }\n");
  write("b.c", "#include \"h.h\"\nint m2(S *s) { return is_a1(s) + A0 + B0; }\n");
  run({"a.c", "b.c"});
  EXPECT_EQ(messages, "");
}

TEST_F(ParseTest, IfOperandExpandingToNothingIsReported) {
  // gcc: "operator '==' has no left operand"; shown by default.
  run_text("#define E\n#if E == 1\nint x;\n#endif\n#if defined(E) && E + 0 == 0\nint y;\n#endif\n");
  EXPECT_EQ(messages, "26@2 Expected an expression, found '=='\n");
  EXPECT_EQ(text_of(run_text("#define E\n#if defined(E) && E + 0 == 0\nint y;\n#endif\n"), "y"), "y#int");
}

}  // namespace
