// skern1's parser on the forms of modern C++ that ordinary code is full
// of, run as the program: standard attributes and alignas wherever the
// grammar allows them, range-for with the events of its variable and its
// range, types deduced by `auto`, and lambdas whose bodies belong to the
// enclosing function.
#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

class CxxModernTest : public ParseTest {
 protected:
  std::vector<Record> run_cpp(const std::string& source, std::vector<std::string> options = {}) {
    write("m.cpp", source);
    return run({"m.cpp"}, std::move(options));
  }
};

// Each form is read without a message, and the declaration after it still
// gets its symbol and type; `auto` takes its type from the initializer.
TEST_F(CxxModernTest, FormsReadWithoutMessages) {
  struct Case {
    const char* source;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"[[nodiscard]] int f(int x);", "f", "f#int#int"},
      {"[[deprecated(\"old\")]] [[gnu::cold]] extern int g(void);", "g", "g#int#void"},
      {"int h([[maybe_unused]] int y, char [[gnu::unused]] c);", "h", "h#int#int, char"},
      {"int v [[maybe_unused]] = 1;", "v", "v#int"},
      {"int * [[gnu::aligned(8)]] p;", "p", "p#int *"},
      {"alignas(16) char buf[16];", "buf", "buf#char [16]"},
      {"struct alignas(8) [[deprecated]] S { alignas(4) int a; [[no_unique_address]] int b; }; S s;",
       "s", "s#struct S"},
      {"struct C { [[nodiscard]] int get() const; }; C c;", "c", "c#struct C"},
      {"namespace [[deprecated]] N { int w; }", "N::w", "N::w#int"},
      {"[[noreturn]] void ex(); int k(int a) { if (a) ex(); return 0; }", "k", "k#int#int"},
      {"int t(int a) { switch (a) { case 1: a++; [[fallthrough]]; case 2: return a; } "
       "[[likely]] return 0; }", "t", "t#int#int"},
      {"int u(int a) { [[maybe_unused]] int z = a; return z; }", "u", "u#int#int"},
      {"int arr[3]; int r() { int t = 0; for (int x : arr) t += x; for (auto& y : arr) y = 0; "
       "for (const int& z : {1, 2}) t += z; return t; }", "r", "r#int#void"},
      {"double f(); void k() { auto d = f(); }", "d", "d#double"},
      {"const char* s0; void k() { auto s = s0; }", "s", "s#const char *"},
      {"int a[4]; void k() { auto p = a; }", "p", "p#int *"},
      {"double v; void k() { const auto& r = v; }", "r", "r#const double &"},
      {"long v; void k() { auto* p = &v; }", "p", "p#long *"},
      {"struct S { int m; }; S s0; void k() { auto s = s0; auto i = s.m; }", "i", "i#int"},
      {"enum class E { A, B }; namespace N { enum class F { X }; }\n"
       "int z(int e) { using enum E; using enum N::F; using namespace N; return e == B || X == F::X; }",
       "z", "z#int#int"},
      {"namespace std { inline namespace v1 __attribute__((__abi_tag__(\"v1\"))) { } }\n"
       "struct S { S(); ~S(); }; S::S() = default; S::~S() = default; void gone(int) = delete;",
       "gone", "gone#void#int"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source);
    std::vector<Record> rs = run_cpp(k.source);
    EXPECT_EQ(text_of(rs, k.name), k.text);
    EXPECT_EQ(messages, "");
  }
}

// `using enum` in a block makes the enumerators visible in that block only.
TEST_F(CxxModernTest, UsingEnumIsScoped) {
  run_cpp("enum class E { A, B };\nint z() { using enum E; return B; }\nint w() { return A; }\n");
  EXPECT_EQ(messages, "40@3 Undeclared identifier (A)\n");
}

// A range-for declares its variable in the loop's scope, initialized by
// each element: the range is read, the variable defined, and the body's
// uses are the variable's.
TEST_F(CxxModernTest, RangeForEvents) {
  std::vector<Record> rs = run_cpp(
      "int arr[3];\n"
      "int sum() {\n"
      "  int t = 0;\n"
      "  for (int x : arr)\n"
      "    t += x;\n"
      "  for (int i = 0; i < 3; i++) t += arr[i];\n"
      "  return t;\n"
      "}\n");
  // The variable is declared as initialized, like t on line 3; the
  // array range is read as an element access (82) is, like arr[i].
  EXPECT_EQ(events_on(rs, 4), "32:x 82:arr");
  EXPECT_EQ(events_on(rs, 5), "83:t 80:x");
  EXPECT_EQ(events_on(rs, 6), "32:i 80:i 83:i 83:t 82:arr 80:i");
  EXPECT_EQ(messages, "");
}

// A lambda's body belongs to the enclosing function: its calls and uses
// are that function's, between the function's definition and its end; its
// returns are its own (no 533 or void-return message for the enclosing
// function); an init capture declares a name for the body. A variable
// whose type is deduced is declared once its initializer is read.
TEST_F(CxxModernTest, LambdaBodiesBelongToTheEnclosingFunction) {
  std::vector<Record> rs = run_cpp(
      "int g(int);\n"
      "void k() {\n"
      "  int q = 1;\n"
      "  auto l = [q](int a) -> int { return g(a + q); };\n"
      "  auto n = [=, &q, w = q + 1](int b) mutable noexcept { q = w + b; };\n"
      "  [&] { g(q); }(); auto r = [] { return 1; };\n"
      "}\n"
      "struct C { int v; int f() { return [this] { return v; }(); } };\n");
  EXPECT_EQ(events_on(rs, 4), "32:a 20:g 80:a 80:q 32:l");
  EXPECT_EQ(events_on(rs, 5), "80:q 32:w 32:b 80:w 80:b 81:q 32:n");
  EXPECT_EQ(events_on(rs, 6), "20:g 80:q 32:r");
  EXPECT_EQ(events_on(rs, 7), "19:k");
  EXPECT_EQ(events_on(rs, 8), "52:C 32:v 16:f 53:C 18:f 80:v 19:f");
  EXPECT_EQ(messages, "");
}

}  // namespace
