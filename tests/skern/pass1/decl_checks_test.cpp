// skern1's declaration checks of C, run as the program on small modules:
// the messages of specifiers, members, enumerations, old-style parameters
// and initializers where none may follow; the GNU readings of `T (T);` and
// of nested functions; enumerations read again by a later module; the
// library mark of symbols declared in library headers; wchar_t as a
// built-in type; unnamed bit fields.
#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

// Each case gives its messages exactly: once, at their lines, and none for
// the look-alike declarations around them.
TEST_F(ParseTest, CDeclarationChecks) {
  struct Case {
    std::string source;
    std::vector<std::string> options;
    std::string messages;
  };
  const Case cases[] = {
      // 793: the 511th extern or static declaration of a C module.
      {repeated("extern int e;\nstatic int s;\n", 256), {"+e793"},
       "793@511 ANSI limit of 511 'external identifiers' exceeded -- processing is unaffected\n"},
      {repeated("extern int e;\n", 510), {"+e793"}, ""},
      // 38: an enumeration constant defined again with another value.
      {"enum a { X = 1, Y };\nenum b { X = 2 };\nenum c { Y = 2 };\n", {},
       "38@2 Redefinition of symbol X\n"},
      {"int X;\nenum b { X };\n", {"+e36"},
       "36@2 redefining the storage class of symbol X (line 1, file " + dir +
           "m.c), enumeration constant vs. static data\n"},
      // 623: a typedef name and an object of one name in one scope.
      {"int x;\ntypedef int x;\ntypedef long T;\nlong T;\n", {"+e623", "+e36"},
       "623@2 redefining the storage class of symbol x (line 1, file " + dir +
           "m.c), type vs. static data\n623@4 redefining the storage class of symbol T (line 3, file " +
           dir + "m.c), static data vs. type\n"},
      // 140 and 625: the memory-model words of the emulated compilers.
      {"far int a;\nint far b;\nunsigned near short c;\nhuge far long d;\n", {"+e140"},
       "140@1 Type appears after modifier, use '+fem'\n140@3 Type appears after modifier, use '+fem'\n"
       "140@4 Type appears after modifier, use '+fem'\n"},
      {"far int a;\n", {"+e140", "+fem"}, ""},
      {"void f(void) {\nint far loc;\nstatic int far kept;\nchar far *p;\n}\nint far g;\n", {"+e625"},
       "625@2 auto symbol loc has unusual type modifier\n"},
      // 938: a parameter of an old-style definition that is not declared.
      {"int f(a, b, c)\nint a;\nregister c;\n{ return a + b + c; }\n", {"+e938"},
       "938@4 parameter (b) not explicitly declared\n"},
      {"int f(a)\n{ return a; }\nint g(a) int a; { return a; }\n", {"+e938"},
       "938@2 parameter (a) not explicitly declared\n"},
      // 20: '=' where nothing can be initialized; the rest still reads.
      {"typedef int T = 3;\nint f(void) = 0;\nvoid g(int a = 3);\nstruct s { int a = 1; int b; } v;\n"
       "int ok = 4;\n",
       {},
       "20@1 Illegal use of =\n20@2 Illegal use of =\n20@3 Illegal use of =\n20@4 Illegal use of =\n"},
      // 43: a member that takes no space; a flexible array member is none.
      {"struct t;\nstruct s { struct t x; int n; char tail[]; };\nstruct u { void v; struct u self; };\n",
       {"+e43"},
       "43@2 Vacuous type for variable x\n43@3 Vacuous type for variable v\n"
       "43@3 Vacuous type for variable self\n"},
      {"struct t;\nstruct s { struct t x; int f(); };\n", {"+fcp", "+e1501", "+e43"},
       "1501@2 data member 'x' has zero size\n"},
      // 149 and 1513: C++ constructs in a C struct.
      {"struct b { int x; };\nstruct d : b { int y; };\nstruct s { static int a;\nextern int e; int f; };\n",
       {"+e149", "+e1513"},
       "149@2 C++ construct 'base class' found in C code\n"
       "149@3 C++ construct 'storage class within struct' found in C code\n"
       "149@4 C++ construct 'storage class within struct' found in C code\n1513@4 storage class ignored\n"},
      // 658 and 19: anonymous members without +fan; none with it (the default).
      {"struct s { union { int a; float f; };\nstruct { int b; }; };\n", {"-fan", "+e658", "+e19"},
       "658@1 Anonymous union assumed (use flag +fan)\n19@2 Useless Declaration\n"},
      {"struct s { union { int a; float f; }; struct { int b; }; };\n", {"+e658", "+e19"}, ""},
      // 935: plain int members of a struct, not through a typedef, not of a
      // union, not bit fields.
      {"struct s { int a; unsigned b;\nconst int c; long d; int e:3; };\ntypedef int myint;\n"
       "struct t { myint m; };\nunion u { int i; };\n",
       {"+e935"}, "935@1 int within struct\n935@1 int within struct\n935@2 int within struct\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_text(c.source, c.options);
    EXPECT_EQ(messages, c.messages);
  }
}

// What the checks leave behind: the layout of a struct with a C base
// clause, a member after a dropped default, the value of the enumerator
// that redefined another, the int type of an undeclared parameter; the
// modifiers in the types they qualify, and the same words as plain names
// where a name stands.
TEST_F(ParseTest, CDeclarationChecksKeepReading) {
  struct Case {
    const char* source;
    const char* name;
    const char* text;
    const char* messages;
  };
  const Case cases[] = {
      {"struct b { int x; };\nstruct d : b { int y; char z; };\nenum { N = sizeof(struct d) };\n", "N",
       "N#5", ""},
      {"struct s { int a = 1; char b; };\nenum { N = __builtin_offsetof(struct s, b) };\n", "N", "N#4",
       "20@1 Illegal use of =\n"},
      {"enum a { X = 1 };\nenum b { X = 2 };\nenum { N = X };\n", "N", "N#2",
       "38@2 Redefinition of symbol X\n"},
      {"int f(a, b) char *a; { return b; }\n", "b", "b#int", ""},
      {"int * far q;\n", "q", "q#int *far", ""},
      {"void (far *fp)(void);\n", "fp", "fp#void (*far)(void)", ""},
      {"char far *p;\n", "p", "p#char far *", ""},
      {"int pascal cdecl h(void);\n", "h", "h#int pascal cdecl#void", ""},
      {"int near, far;\nint interrupt(int x) { return x + near; }\nint v = interrupt(far) * near;\n"
       "void g(void) { int pascal = near * far; pascal *= 2; }\n",
       "v", "v#int", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<Record> rs = run_text(c.source);
    EXPECT_EQ(text_of(rs, c.name), c.text);
    EXPECT_EQ(messages, c.messages);
  }
}

// An enumeration in a header read by two modules: the second reading must
// give the same names in the same order with the same values (113), and
// the module goes on with its own values.
TEST_F(ParseTest, AnEnumerationReadAgainMustAgree) {
  write("e.h", "enum e { A, B = V, C };\n");
  write("a.c", "#define V 1\n#include \"e.h\"\n");
  write("b.c", "#define V 2\n#include \"e.h\"\nenum { NB = C + 10 };\n");
  write("c.c", "#define V 1\n#include \"e.h\"\nenum { NC = C + 10 };\n");
  std::vector<Record> rs = run({"a.c", "b.c", "c.c"}, {"+e113"});
  EXPECT_EQ(messages, "113@1 Inconsistent enum declaration\n");
  EXPECT_EQ(text_of(rs, "NB"), "NB#13");
  EXPECT_EQ(text_of(rs, "NC"), "NC#12");
  write("f.h", "enum f { P,\n#ifdef EXTRA\nQ,\n#endif\nR };\n");
  write("d.c", "#include \"f.h\"\n");
  write("g.c", "#define EXTRA\n#include \"f.h\"\n");
  run({"d.c", "g.c"}, {"+e113"});
  EXPECT_EQ(messages, "113@3 Inconsistent enum declaration\n");
}

// `T (T);` in a block declares an object T of the typedef type T, and a
// function defined in a block is a GNU nested function: neither is a
// syntax error, and the modules read on.
TEST_F(ParseTest, GnuDeclarationsInBlocks) {
  std::vector<Record> rs = run_text(
      "typedef int T;\nint f(void) {\n  T (T);\n  T = 3;\n  return T;\n}\n"
      "int outer(int n) {\n  int inner(int x) { return x * n; }\n  auto int later(int);\n"
      "  int v = inner(2) + later(1);\n  int later(int y) { return y; }\n  return v;\n}\n"
      "int after(void) { return outer(1); }\n");
  EXPECT_EQ(messages, "");
  EXPECT_EQ(events_on(rs, 3), "70:T 32:T");
  EXPECT_EQ(events_on(rs, 4), "81:T");
  EXPECT_EQ(events_on(rs, 8), "18:inner 32:x 80:x 80:n 19:inner");
  EXPECT_EQ(events_on(rs, 10), "32:v 20:inner 20:later");
  EXPECT_EQ(events_on(rs, 14), "18:after 20:outer 19:after");
}

// -ods: the run's struct, union and enum definitions before the
// declarations, those of library headers left out; an unnamed one named by
// a typedef is written with that name and gives record 50 (tag number,
// typedef name); one named only by its objects is written with them.
TEST_F(ParseTest, DeclarationOutputWritesStructureDefinitions) {
  write("t.h", "struct point { int x; int y; };\ntypedef struct { char tag; long n; } item;\n"
               "typedef enum { RED, GREEN = 4, BLUE } colour;\nstruct { int q; } loose;\n"
               "typedef struct { int k; union { int i; float f; }; char z; } variant;\n");
  write("a.c", "#include \"t.h\"\nstruct point origin;\n");
  write("b.c", "#include <lib.h>\n#include \"t.h\"\nitem first;\ncolour c;\n");
  ASSERT_TRUE(plat::make_directory(dir + "inc"));
  write("inc/lib.h", "struct from_library { int a; };\ntypedef struct { int b; } library_t;\n");
  std::vector<Record> rs = run({"a.c", "b.c"}, {"-i" + dir + "inc", "-ods(" + dir + "out.od)"});
  EXPECT_EQ(read_text(dir + "out.od"),
            "struct point {int x;int y;};\n"
            "typedef struct {char tag;long n;} item;\n"
            "typedef enum {RED,GREEN = 4,BLUE} colour;\n"
            "typedef struct {int k;union {int i;float f;};char z;} variant;\n"
            "extern struct {int q;} loose;\n"
            "extern struct point origin;\n"
            "extern item first;\n"
            "extern colour c;\n");
  std::vector<std::string> named;
  for (const Record& r : rs) {
    if (r.kind != 50) continue;
    named.push_back(r.text);
    // The number is the tag's: that of its definition record (struct 52,
    // enum 144).
    int defined_on = 0;
    for (const Record& d : rs)
      if ((d.kind == 52 || d.kind == 144) && d.number == r.number) defined_on = d.line;
    EXPECT_EQ(defined_on, r.text == "item" ? 2 : r.text == "colour" ? 3 : 5) << r.text;
  }
  EXPECT_EQ(named, (std::vector<std::string>{"item", "colour", "variant"}));
  rs = run({"a.c", "b.c"}, {"-i" + dir + "inc", "-od(" + dir + "out.od)"});
  EXPECT_EQ(read_text(dir + "out.od").find("typedef"), std::string::npos);
  for (const Record& r : rs) EXPECT_NE(r.kind, 50);
  // A line is broken past the width, never right before its end.
  run({"a.c"}, {"-od10(" + dir + "out.od)"});
  EXPECT_EQ(read_text(dir + "out.od"), "extern struct \n {int q;} loose;\nextern struct \n point origin;\n");
}

// Symbols declared while a library header is read (one found through -i,
// one named by +libh, or any file of a module under -library) are library
// symbols: a call passing a near pointer names them (932), a call of a
// function of the code's own headers does not.
TEST_F(ParseTest, SymbolsOfLibraryHeadersAreLibrarySymbols) {
  ASSERT_TRUE(plat::make_directory(dir + "inc"));
  write("inc/lib.h", "void take(char *p);\n");
  write("own.h", "void mine(char *p);\n");
  struct Case {
    std::vector<std::string> options;
    std::string source;
    std::string messages;
  };
  const std::string calls = "#include <lib.h>\n#include \"own.h\"\nchar buf[4];\n"
                            "void f(void) {\ntake(buf);\nmine(buf);\n}\n";
  const Case cases[] = {
      {{}, calls, "932@5 Passing near pointer to library function (arg. no. 1) (take)\n"},
      {{"+libh(own.h)"}, calls,
       "932@5 Passing near pointer to library function (arg. no. 1) (take)\n"
       "932@6 Passing near pointer to library function (arg. no. 1) (mine)\n"},
      {{"-libdir(" + dir + "inc)"}, calls, ""},
      {{"-library"}, "void here(char *p);\nvoid g(char *q) { here(q); }\n",
       "932@2 Passing near pointer to library function (arg. no. 1) (here)\n"},
      {{}, "void here(char *p);\nvoid g(char *q) { here(q); }\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + (c.options.empty() ? "" : c.options[0]));
    // Far data pointers larger than near ones, as in the segmented models.
    std::vector<std::string> options = {"-i" + dir + "inc", "+e932", "-spfd8"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    run_text(c.source, options);
    EXPECT_EQ(messages, c.messages);
  }
}

// The linkage of a name declared in a library header is the compiler's
// business: a C++ module that declares it again without extern "C" gets
// no 1065/1066 for it, one of its own headers does.
TEST_F(ParseTest, LibraryDeclarationsAreNotCheckedForLinkage) {
  ASSERT_TRUE(plat::make_directory(dir + "inc"));
  write("inc/lib.h", "extern \"C\" int lib_f(int);\n");
  write("own.h", "extern \"C\" int own_f(int);\n");
  write("m.cpp", "#include <lib.h>\n#include \"own.h\"\nint lib_f(int);\nint own_f(int);\n");
  run({"m.cpp"}, {"-i" + dir + "inc", "+e1065", "+e1066"});
  EXPECT_NE(messages.find("@4 "), std::string::npos) << messages;
  EXPECT_EQ(messages.find("@3 "), std::string::npos) << messages;
}

// wchar_t is a keyword of C++ and, with +fwc, of C: the built-in type
// (unsigned with +fwu, sized by -sw). Then a header's own typedef of
// wchar_t ends there without a message; in C without +fwc it is the
// typedef that counts, and an ordinary name otherwise.
TEST_F(ParseTest, WcharTIsBuiltInWithFwc) {
  struct Case {
    std::vector<std::string> options;
    const char* source;
    const char* text;
    const char* messages;
  };
  const char* typedef_then_size = "typedef int wchar_t;\nenum { N = sizeof(wchar_t) };\n";
  const Case cases[] = {
      {{}, typedef_then_size, "N#4", ""},
      {{"+fwc"}, typedef_then_size, "N#2", ""},
      {{"+fwc", "-sw4"}, "typedef unsigned short wchar_t;\nenum { N = sizeof(wchar_t) };\n", "N#4", ""},
      {{"+fwc"}, "enum { N = (wchar_t)-1 > 0 };\n", "N#0", ""},
      {{"+fwu"}, "enum { N = (wchar_t)-1 > 0 };\n", "N#1", ""},
      {{}, "int wchar_t = 3;\nenum { N = 2 };\n", "N#2", ""},
      {{"+fcp"}, "enum { N = sizeof(wchar_t) };\ntypedef int wchar_t;\n", "N#2", "104@2 Conflicting types\n"},
      {{"+fcp", "+fwc"}, "typedef int wchar_t;\nenum { N = sizeof(wchar_t) };\n", "N#2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + (c.options.empty() ? std::string() : c.options.back()));
    std::vector<Record> rs = run_text(c.source, c.options);
    EXPECT_EQ(text_of(rs, "N"), c.text);
    EXPECT_EQ(messages, c.messages);
  }
}

// An unnamed bit field is a member numbered 10001, 10002 ... of its
// struct: it takes its bits in the layout and stands in the member list
// of the type text without a name.
TEST_F(ParseTest, UnnamedBitFieldsAreNumberedMembers) {
  struct Case {
    const char* source;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"struct { int a:3; int :2; int b:4; unsigned :0; char c; } v;\n", "v",
       "v#struct {int a:3;int:2;int b:4;unsigned int:0;char c;}"},
      {"struct s { int a:30; int :4; int b:2; };\nenum { N = sizeof(struct s) };\n", "N", "N#8"},
      {"struct s { int a:3; int :2; int b:3; };\nenum { N = __builtin_offsetof(struct s, b) };\n", "N",
       "N#0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<Record> rs = run_text(c.source);
    EXPECT_EQ(text_of(rs, c.name), c.text);
    EXPECT_EQ(messages, "");
  }
}

}  // namespace
