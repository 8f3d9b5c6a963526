// skern1's parser on C++ modules, run as the program: the type texts of
// references, member pointers, class and qualified names and of the
// special member functions; class definition records with bases, friends
// and access; member function bodies read once their class is complete;
// member selections and calls; namespaces and using; the C++ declaration
// messages; "C" linkage across modules; ordinary C++ read without a
// syntax error.
#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

class CxxParseTest : public ParseTest {
 protected:
  std::vector<Record> run_cpp(const std::string& source, std::vector<std::string> options = {}) {
    write("m.cpp", source);
    return run({"m.cpp"}, std::move(options));
  }
  // The text of the first record of `kind` whose text begins with name#.
  static std::string text_of_kind(const std::vector<Record>& rs, int kind, const std::string& name) {
    for (const Record& r : rs)
      if (r.kind == kind && r.text.compare(0, name.size() + 1, name + "#") == 0) return r.text;
    return "(none)";
  }
};

TEST_F(CxxParseTest, DeclarationsCarryTheirTypeTexts) {
  struct Case {
    const char* source;
    const char* name;
    const char* text;
  };
  const std::string c = "struct C { int m; int f(int); };\n";
  const Case cases[] = {
      {"int x; int& r = x;", "r", "r#int &"},
      {"int x; const int& cr = x;", "cr", "cr#const int &"},
      {"int x; int*& pr = *(int**)0;", "pr", "pr#int *&"},
      {"struct C { int m; }; int C::* pm;", "pm", "pm#int C::*"},
      {"struct C { int f(int); }; int (C::*pf)(int);", "pf", "pf#int (C::*)(int)"},
      {"class K { int k; }; K* kp;", "kp", "kp#class K *"},
      {"namespace N { struct T { int a; }; } N::T t;", "t", "t#struct T"},
      {"namespace N { int v; }", "N::v", "N::v#int"},
      {"namespace N { namespace M { int f(char); } }", "N::M::f", "N::M::f#int#char"},
      {"struct C { C(int); };", "C", "C#void#int"},
      {"struct C { C(int); }; C c(1);", "c", "c#struct C"},
      {"struct C { ~C(); };", "~C", "~C#void#void"},
      {"struct C { operator long() const; };", "operator long", "operator long#long#void"},
      {"struct C { C& operator+=(int); };", "operator+=", "operator+=#struct C &#int"},
      {"struct C { struct In { int i; }; In in; };", "in", "in#struct In"},
      {"struct C { typedef unsigned U; U u; };", "u", "u#U"},
      {"void f(const char* s = \"x\", int n = 2);", "f", "f#void#const char *, int"},
      {"struct E {}; extern E e; int n = sizeof(E);", "n", "n#int"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source);
    std::vector<Record> rs = run_cpp(k.source);
    // A member function's text is that of its declaration record (16): a
    // constructor has the name of its class's tag.
    std::string declared = text_of_kind(rs, 16, k.name);
    EXPECT_EQ(declared != "(none)" ? declared : text_of(rs, k.name), k.text);
    EXPECT_EQ(messages, "");
  }
}

// The records of a class definition: the tag (56 for class), its bases,
// friends, then the members with an access record where the access
// changes, and the end.
TEST_F(CxxParseTest, ClassDefinitionRecords) {
  std::vector<Record> rs = run_cpp(
      "struct B { int k; };\nstruct C { int c; };\nclass X;\nint gf();\n"
      "class D : public B, private C { int a; public: void f(); protected: int b; friend class X; "
      "friend int gf(); };\n"
      "union U { int i; long l; };\n");
  EXPECT_EQ(events_on(rs, 5), "16:gf 56:D 177:B 179:C 165:X 164:gf 32:a 161: 16:f 163: 32:b 57:D");
  EXPECT_EQ(events_on(rs, 6), "54:U 32:i 32:l 55:U");
  EXPECT_EQ(messages, "");
}

// Member bodies written in the class are read once the class is complete,
// so a member declared after the body is found; out-of-class definitions
// are definitions of the members; calls through objects and pointers name
// the member functions, inherited members included.
TEST_F(CxxParseTest, MemberFunctionsAndTheirUses) {
  std::vector<Record> rs = run_cpp(
      "struct B { int k; void g(); };\n"
      "struct O : B { int first() { return later; } int later; void call(); };\n"
      "void O::call() { first(); this->later = 2; k = 1; }\n"
      "void use(O o, O* p) { o.call(); p->call(); o.k = 1; o.g(); }\n"
      "struct R { R(int); ~R(); static int made; };\n"
      "int R::made = 0;\n"
      "void mk() { R* r = new R(1); delete r; R::made++; }\n",
      {"+e40", "+e1055"});
  EXPECT_EQ(messages, "");
  EXPECT_EQ(events_on(rs, 2),
            "52:O 177:B 16:first 32:later 16:call 53:O 18:first 80:later 19:first");
  EXPECT_EQ(events_on(rs, 3), "65:O 18:call 20:first 81:later 81:k 19:call");
  EXPECT_EQ(events_on(rs, 4), "65:O 65:O 18:use 32:o 32:p 82:o 20:call 80:p 20:call 85:o 81:k 82:o 20:g 19:use");
  EXPECT_EQ(events_on(rs, 6), "65:R 32:made");
  EXPECT_EQ(events_on(rs, 7),
            "18:mk 65:R 32:r 65:R 20:operator new 20:R 20:~R 20:operator delete 80:r 65:R 83:made 19:mk");
}

// Namespaces keep equal names apart across the run; using-directives and
// -declarations bring them into view.
TEST_F(CxxParseTest, NamespacesAndUsing) {
  std::vector<Record> rs = run_cpp(
      "namespace a { int f(int x) { return x; } }\n"
      "namespace b { int f(int x) { return -x; } int g(); }\n"
      "namespace { int hidden; }\n"
      "using namespace a;\n"
      "using b::g;\n"
      "int h() { return f(1) + b::f(2) + ::a::f(3) + g() + hidden; }\n",
      {"+e40", "+e1055"});
  EXPECT_EQ(messages, "");
  EXPECT_EQ(text_of(rs, "a::f"), "a::f#int#int");
  EXPECT_EQ(text_of(rs, "b::f"), "b::f#int#int");
  EXPECT_EQ(events_on(rs, 6), "18:h 20:a::f 20:b::f 20:a::f 20:b::g 80:__ns_m.cpp::hidden 19:h");
}

TEST_F(CxxParseTest, DeclarationMessages) {
  struct Case {
    const char* source;
    const char* option;
    const char* message;
  };
  const Case cases[] = {
      {"extern \"C\" int f(int);\nint f(int);\n", "+e1065",
       "1065@2 f not declared as \"C\" conflicts with line 1, file "},
      {"int f(int);\nextern \"C\" { int f(int); }\n", "+e1066",
       "1066@2 f declared as \"C\" conflicts with line 1, file "},
      {"extern \"C\" typedef int T;\ntypedef int T;\n", "+e1708",
       "1708@2 typedef T not declared as \"C\" conflicts with line 1, file "},
      {"typedef int T;\nextern \"C\" typedef int T;\n", "+e1709",
       "1709@2 typedef T declared as \"C\" conflicts with line 1, file "},
      {"int& r;\n", "+e1072", "1072@1 Reference variable 'r' must be initialized"},
      {"struct S { static int n; };\nstatic int S::n = 1;\n", "+e1034",
       "1034@2 Static member 'n' is global and cannot be redefined"},
      {"struct Inc;\nstruct S { struct Inc i; };\n", "+e1501", "1501@2 data member 'i' has zero size"},
      {"struct E { void f(); };\nE e;\n", "+e1502", "1502@2 defined object 'e' has no data members"},
      {"int x;\nstruct S { int& r; S() : r(x) {} };\n", "+e1725", "1725@2 class member 'r' is a reference"},
      {"void f() {\n};\n", "+e1902", "1902@2 useless ';' follows '}' in function definition"},
      {"struct S { void f() {} ; };\n", "+e1902", "1902@1 useless ';' follows '}' in function definition"},
      {"struct B { int b; };\nclass D : B { int d; };\n", "+e1505", "1505@2 no access specifier provided, 'private' assumed"},
      {"int a;\ntemplate <class T> int v;\n", "+e1062", "1062@2 template must be either a class or a function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_cpp(c.source, {c.option});
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

// The same checks stay quiet on the declarations that are right.
TEST_F(CxxParseTest, DeclarationMessagesStayQuietOnCorrectCode) {
  run_cpp(
      "extern \"C\" int f(int);\nextern \"C\" int f(int);\nint g(int);\nint g(int);\n"
      "extern \"C\" { typedef int T; }\nextern \"C\" typedef int T;\n"
      "int x;\nint& r = x;\nextern int& er;\nvoid take(int& p);\n"
      "struct S { static int n; int v; int& ref() { return v; } };\nint S::n = 1;\nS s;\n"
      "struct Base { int b; }; struct Empty : Base {}; Empty e;\n"
      "void h() {}\nstruct T2 { void m() {} };\n"
      // Overloads are no redeclarations; a call returning a reference is an
      // lvalue; a class's own name in its members is the same type as
      // outside.
      "int over(int);\nint over(double);\nint over(int n) { return n; }\n"
      "struct L { L*& rest(); };\nvoid g(L* l) { L** p = &l->rest(); l->rest() = 0; (void)p; }\n"
      "class P { public: P(const P& o); P& operator=(const P& o); int v; };\n"
      "P::P(const P& o) : v(o.v) {}\nP& P::operator=(const P& o) { v = o.v; return *this; }\n"
      // Calls of overloads, of defaults and through base pointers.
      "struct KB { int k; }; struct KD : KB { int d; };\n"
      "int pick(KB* b); int pick(int a, int c = 2); int pick(KD* d, KD* e);\n"
      "struct It { It(); It(int from); int next(int step = 1); int pos; };\n"
      "KB* up(KD* d) { KB* b = d; It i(1); i.next(); i.next(2); return pick(d) + pick(1) + pick(d, d) ? b : d; }\n"
      // Scoped enumerations keep their enumerators apart.
      "enum class Color { Red, Green };\nenum class Light { Green, Red };\n"
      "int lit(Color c) { return c == Color::Red ? 1 : (int)Light::Green; }\n"
      // Templates of classes, functions, aliases and static members.
      "template <class T> struct Box { T v; };\ntemplate <typename T, int N = (3 > 2)> T pick(T a);\n"
      "template <class T> T Box<T>::member = 0;\ntemplate <class T> using Alias = Box<T>;\n"
      "static int known;\ntemplate <class T> int known;\ntemplate class Box<int>;\n",
      {"+e1065", "+e1066", "+e1708", "+e1709", "+e1072", "+e1034", "+e1501", "+e1502", "+e1725",
       "+e1902", "+e15", "+e18", "+e516", "+e667", "+e50", "+e63", "+e1039", "+e1062", "+e64",
       "+e118", "+e119", "+e38", "+e40", "+e1015"});
  EXPECT_EQ(messages, "");
}

// A C module's functions have "C" linkage: a C++ module that declares one
// outside extern "C" conflicts with it.
TEST_F(CxxParseTest, CLinkageAcrossModules) {
  write("a.c", "int shared(int n) { return n; }\n");
  write("b.cpp", "int shared(int n);\nint use() { return shared(1); }\n");
  write("c.cpp", "extern \"C\" int shared(int n);\nint use2() { return shared(2); }\n");
  std::vector<Record> rs = run({"a.c", "b.cpp", "c.cpp"}, {"+e1065", "+e1066"});
  EXPECT_EQ(messages, "1065@1 shared not declared as \"C\" conflicts with line 1, file " + dir + "a.c\n");
  // One symbol for the three declarations.
  unsigned number = 0;
  for (const Record& r : rs)
    if (r.kind == 20) {
      if (!number) number = r.number;
      EXPECT_EQ(r.number, number);
    }
  EXPECT_NE(number, 0u);
}

// A header read inside extern "C" by one module and outside it by another
// declares the same typedef: no conflict of linkage.
TEST_F(CxxParseTest, HeaderReadInAndOutsideExternCIsNoConflict) {
  write("h.h", "typedef unsigned count_t;\n");
  write("a.cpp", "extern \"C\" {\n#include \"h.h\"\n}\ncount_t a;\n");
  write("b.cpp", "#include \"h.h\"\ncount_t b;\n");
  run({"a.cpp", "b.cpp"}, {"+e1708", "+e1709", "-i" + dir});
  EXPECT_EQ(messages, "");
}

// Ordinary C++ without templates reads without a syntax error or an
// undeclared name; templates at file level are passed over.
TEST_F(CxxParseTest, OrdinaryCppReadsWithoutSyntaxErrors) {
  run_cpp(
      "template <class T> struct Box { T v; T get() const { return v; } };\n"
      "template <typename T, int N = 3> T pick(T a) { return a > N ? a : T(N); }\n"
      "namespace geo {\n"
      "struct Point { int x, y; Point(int a = 0, int b = 0) : x(a), y{b} {}\n"
      "  Point operator+(const Point& o) const { return Point(x + o.x, y + o.y); }\n"
      "  bool operator==(const Point& o) const { return x == o.x && y == o.y; } };\n"
      "enum class Dir { N, S };\n"
      "}\n"
      "using geo::Point;\n"
      "class Shape {\n public:\n  explicit Shape(int id) : id_(id) {}\n  virtual ~Shape() {}\n"
      "  virtual double area() const = 0;\n  int id() const { return id_; }\n"
      " private:\n  Shape(const Shape&) = delete;\n  int id_;\n  mutable int cache_ = 0;\n};\n"
      "class Square : public Shape {\n public:\n  Square(int id, double s) : Shape(id), s_(s) {}\n"
      "  double area() const override { return s_ * s_; }\n private:\n  double s_;\n};\n"
      "static int counter;\n"
      "double total(Shape** v, int n) {\n"
      "  double sum = 0;\n"
      "  for (int i = 0; i < n; ++i) sum += v[i]->area();\n"
      "  Point p(1, 2), q = p + Point(3, 4);\n"
      "  if (p == q) ++counter;\n"
      "  Shape* s = new Square(7, 2.0);\n"
      "  sum += static_cast<double>(s->id()) + double(counter) + int(sum);\n"
      "  delete s;\n"
      "  try { if (n < 0) throw n; } catch (const int& e) { sum -= e; } catch (...) { throw; }\n"
      "  const char* name = reinterpret_cast<const char*>(v);\n"
      "  bool ok = name != nullptr && true;\n"
      "  return ok ? sum : -1.0;\n"
      "}\n",
      {"+e10", "+e26", "+e40", "+e1055", "+e1001", "+e1013", "+e1015", "+e1039"});
  EXPECT_EQ(messages, "");
}

}  // namespace
