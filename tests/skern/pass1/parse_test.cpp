// skern1's parser, run as the program on small modules: the symbol texts
// its records carry (specifiers, declarators, typedefs), struct and enum
// layout seen through sizeof and enumerator values, the usage events of
// expressions as record streams, the declaration messages, cross-module
// symbol numbers and resynchronisation after syntax errors.
#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

// Each row is run as a module of its own, and text_of picks the first record whose text begins
// with the name and a '#'. The type after the '#' has one fixed spelling whatever the order in the
// source: short unsigned and unsigned short int both give unsigned short, and const volatile gives
// volatile const. A function adds a second '#' and then its parameter types.
TEST_F(ParseTest, DeclarationsCarryTheirTypeTexts) {
  struct Case {
    const char* source;
    const char* name;
    const char* text;
  };
  // A typedef name stays in the text of what it declares, so n is size_t and not unsigned long. An
  // open array bound comes from the initializer: [7] = 1, 2 fills elements 7 and 8, which makes
  // nine elements, and "abc" needs three characters plus the terminating zero, so four.
  const Case cases[] = {
      {"unsigned short a;", "a", "a#unsigned short"},
      {"short unsigned a;", "a", "a#unsigned short"},
      {"unsigned short int a;", "a", "a#unsigned short"},
      {"long long a;", "a", "a#__int64"},
      {"unsigned long long a;", "a", "a#unsigned __int64"},
      {"long double a;", "a", "a#long double"},
      {"signed char a;", "a", "a#signed char"},
      {"int (*p)[10];", "p", "p#int (*)[10]"},
      {"const volatile int v;", "v", "v#volatile const int"},
      {"char *const cp;", "cp", "cp#char *const"},
      {"const char **pp;", "pp", "pp#const char **"},
      {"int *a[3][4];", "a", "a#int *[3][4]"},
      {"int (*fp)(int, char *);", "fp", "fp#int (*)(int, char *)"},
      {"int f(int, char *, ...);", "f", "f#int#int, char *, ..."},
      {"void g(void);", "g", "g#void#void"},
      {"int (*h(int n))(double);", "h", "h#int (*)(double)#int"},
      {"typedef unsigned long size_t; size_t n;", "n", "n#size_t"},
      {"typedef unsigned long size_t;", "size_t", "size_t#unsigned long"},
      {"typedef const int ci; ci x;", "x", "x#ci"},
      {"typedef int ti; const ti y;", "y", "y#const ti"},
      {"struct s { int m; } v;", "v", "v#struct s"},
      {"struct s *next;", "next", "next#struct s *"},
      {"union u { int i; char c; } w;", "w", "w#union u"},
      {"enum e { A } z;", "z", "z#enum e"},
      {"struct { int a; char b; } anon;", "anon", "anon#struct {int a;char b;}"},
      {"int bits[] = {1, 2};", "bits", "bits#int [2]"},
      {"int idx[] = {[7] = 1, 2};", "idx", "idx#int [9]"},
      {"char s[] = \"abc\";", "s", "s#char [4]"},
      {"__extension__ typedef long long ll; ll q;", "q", "q#ll"},
      {"__typeof__(1 + 2L) t;", "t", "t#long"},
      {"_Bool b; _Atomic(int) ai; _Thread_local int tl;", "b", "b#bool"},
      {"int attr __attribute__((aligned(8))) __asm__(\"x\");", "attr", "attr#int"},
      {"void die(const char *, ...) __attribute__((__noreturn__, __format__(printf, 1, 2)));",
       "die", "die#void#const char *, ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // run_text writes m.c anew and run removes the previous rec.tmp before it starts the program,
    // so a row cannot pass on the records of the row before it.
    std::vector<Record> rs = run_text(std::string(c.source) + "\n");
    EXPECT_EQ(text_of(rs, c.name), c.text);
    // The right record is not enough: the source must also be accepted without a message, so a row
    // whose syntax is merely skipped over with a complaint fails here.
    EXPECT_EQ(messages, "");
  }
}

// Sizes and offsets do not appear in the records directly. The rows make them the value of an
// enumerator N, whose record text is N# and the value, and so test layout and constant evaluation
// together.
TEST_F(ParseTest, LayoutAndEnumerationValues) {
  struct Case {
    const char* source;   // declares the enumerator N
    const char* text;
  };
  // The expected layout has no padding: char then int is 1 + 4 = 5, and h in struct o also lies at
  // 5. Bit fields share a unit of their type while they fit: 3 + 3 bits take one int, but 30 + 3 =
  // 33 bits need a second, so 8. A zero-width field or a change of base type starts a new unit
  // too. Among the values, (unsigned char)300 is 300 - 256 = 44, and each of the three function
  // name strings holds "fn" and its zero, 3 bytes, so 9.
  const Case cases[] = {
      {"struct s { char c; int i; }; enum { N = sizeof(struct s) };", "N#5"},
      {"union u { char c; int i; }; enum { N = sizeof(union u) };", "N#4"},
      {"struct b { int x:3; int y:3; }; enum { N = sizeof(struct b) };", "N#4"},
      {"struct b { int x:3; int :0; int y:3; }; enum { N = sizeof(struct b) };", "N#8"},
      {"struct b { int x:30; int y:3; }; enum { N = sizeof(struct b) };", "N#8"},
      {"struct b { char c:3; int y:3; }; enum { N = sizeof(struct b) };", "N#5"},
      {"struct o { char c; int i; short h; }; enum { N = __builtin_offsetof(struct o, h) };", "N#5"},
      {"struct a { struct { int p, q; }; char r; }; enum { N = __builtin_offsetof(struct a, r) };", "N#8"},
      {"enum { A, B = 5, C, N = C * 2 };", "N#12"},
      {"enum { N = -1 };", "N#-1"},
      {"enum { N = (1 << 3) | 1 };", "N#9"},
      {"enum { N = sizeof(int[10]) / sizeof(int) };", "N#10"},
      {"enum { N = 10 % 3 ? 7 : 8 };", "N#7"},
      {"enum { N = (unsigned char)300 };", "N#44"},
      {"enum { N = __builtin_types_compatible_p(int, const int) };", "N#1"},
      {"enum { N = _Generic(1.0, int: 1, double: 2, default: 3) };", "N#2"},
      {"int fn(void) { enum { N = sizeof(__func__) + sizeof __FUNCTION__ + sizeof(__PRETTY_FUNCTION__) };"
       " return N; }",
       "N#9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<Record> rs = run_text(std::string(c.source) + "\n");
    EXPECT_EQ(text_of(rs, "N"), c.text);
    EXPECT_EQ(messages, "");
  }
  // The enumerators of one list are looked up by name here: counting starts at 0, an explicit
  // value resets it, and C goes on from B with 5 + 1 = 6.
  std::vector<Record> rs = run_text("enum e { A, B = 5, C };\n");
  EXPECT_EQ(text_of(rs, "A"), "A#0");
  EXPECT_EQ(text_of(rs, "B"), "B#5");
  EXPECT_EQ(text_of(rs, "C"), "C#6");
}

// The order inside a statement matters as much as the kinds, so the events are compared as one
// string. In a plain assignment the right side comes first and the store last, while a compound
// assignment names its target before the operand.
TEST_F(ParseTest, ExpressionsGiveTheirUsageEventsInOrder) {
  // Line 1 declares, line 2 is the statement under test.
  const std::string decls =
      "struct S { int m; int (*f)(void); int arr[4]; } s, *p; int x, y, z, i, a[4], *q; "
      "int f(void); void g(int (*)(void), int *);\n";
  struct Case {
    const char* statement;
    // Words as events_on builds them, parted by single spaces. The string is empty when the
    // statement leaves no usage record, as with the bare x; whose value is dropped.
    const char* events;
  };
  // Whether a result is used changes the kind: x++; gives 83 for x, but y = x++; gives 84. An
  // operand that is not evaluated or whose value is dropped leaves nothing, so y is missing from
  // sizeof(y) and from (y, z). In *q = 1 the 96 record carries the number 81, the kind of a store,
  // and the records up to 97 belong to the pointer expression; events_on shows that number in
  // brackets because it is not a symbol.
  const Case cases[] = {
      {"x = y;", "80:y 81:x"},
      {"x += y;", "83:x 80:y"},
      {"z = (x += y);", "84:x 80:y 81:z"},
      {"x++;", "83:x"},
      {"y = x++;", "84:x 81:y"},
      {"p->m = 1;", "80:p 81:m"},
      {"s.m = 1;", "85:s 81:m"},
      {"*q = 1;", "96(81) 80:q 97"},
      {"a[i] = 1;", "81:a 80:i"},
      {"q = &x;", "82:x 81:q"},
      {"g(f, a);", "20:g 82:f 82:a"},
      {"f();", "20:f"},
      {"x = sizeof(y);", "81:x"},
      {"x;", ""},
      {"x = y ? z : i;", "80:y 80:z 80:i 81:x"},
      {"x = y && z;", "80:y 80:z 81:x"},
      {"x = (y, z);", "80:z 81:x"},
      {"p->f();", "80:p 80:f"},
      {"x = s.arr[i];", "85:s 82:arr 80:i 81:x"},
      {"x = ({ int t = y; t; });", "32:t 80:y 81:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::vector<Record> rs = run_text(decls + "void t(void) {\n" + c.statement + "\n}\n");
    EXPECT_EQ(events_on(rs, 3), c.events);
    EXPECT_EQ(messages, "");
  }
}

TEST_F(ParseTest, NamesLabelsAndImplicitDeclarations) {
  std::vector<Record> rs = run_text("void t(void) {\ngoto done;\nh(1);\nw = 2;\ndone: ;\n}\n",
                                    {"+e718", "+e40"});
  EXPECT_EQ(events_on(rs, 2), "129:done");
  EXPECT_EQ(events_on(rs, 3), "21:h 20:h");
  EXPECT_EQ(events_on(rs, 4), "21:w 81:w");
  EXPECT_EQ(events_on(rs, 5), "128:done");
  EXPECT_NE(messages.find("718@3 h undeclared, assumed to return int"), std::string::npos) << messages;
  EXPECT_NE(messages.find("40@4 Undeclared identifier (w)"), std::string::npos) << messages;
}

TEST_F(ParseTest, DeclarationMessages) {
  struct Case {
    const char* source;
    const char* option;
    const char* message;
  };
  const Case cases[] = {
      {"int n;\nstatic int n;\n", "+e401", "401@2 symbol n not previously declared static at line 1, file "},
      {"void f(void) {\nstruct undeclared *u;\n}\n", "+e565",
       "565@2 tag undeclared not previously seen, assumed file-level scope"},
      {"unsigned float x;\n", "+e13", "13@1 Bad type"},
      {"int char x;\n", "+e104", "104@1 Conflicting types"},
      {"static extern int x;\n", "+e125", "125@1 Too many storage class specifiers"},
      {"struct s { int a; int a; };\n", "+e148", "148@1 member a previously declared at line 1"},
      {"int;\n", "+e19", "19@1 Useless Declaration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_text(c.source, {c.option});
    // A substring is enough here: the 401 row stops before the path, which changes with the
    // temporary folder, and further messages from the same bad source do not fail the row.
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
  // 565: the tag goes to file level, where a later definition completes it.
  std::vector<Record> rs = run_text(
      "void f(void) { struct late *u; }\nstruct late { int v; };\nstruct late w;\n");
  EXPECT_EQ(text_of(rs, "w"), "w#struct late");
}

// Checks whose message must come once, at its place, and not for the
// look-alike declarations around it.
TEST_F(ParseTest, DeclarationChecksFireOnlyWhereTheyApply) {
  struct Case {
    const char* source;
    // A list, as some rows need a second message number or a flag such as +fbu that must silence
    // the check.
    std::vector<std::string> options;
    // The whole expected output, with line ends. It is a std::string and not a char pointer
    // because some rows build it from dir.
    std::string messages;
  };
  const std::string small = "806@1 Small bit field is signed rather than unsigned\n";
  const Case cases[] = {
      {"enum e { X };\nstruct s { int a:3; unsigned b:2; int c:32; enum e d:2; int :0; };\n", {"+e806"},
       "806@2 Small bit field is signed rather than unsigned\n"},
      {"struct s { signed char a:2; unsigned char b:2; };\n", {"+e806"}, small},
      {"struct s { int a:3; };\n", {"+e806", "+fbu"}, ""},
      {"struct t { int a; }\n;\nenum e { A }\nx;\nstruct u { int a;\n} y;\nstruct w {\nint a;\n};\n",
       {"+e659"},
       "659@1 Nothing follows '}' on line within struct/union/enum declaration\n"
       "659@3 Nothing follows '}' on line within struct/union/enum declaration\n"},
      {"struct o { union { int i; }\nu; };\n", {"+e659"},
       "659@1 Nothing follows '}' on line within struct/union/enum declaration\n"},
      {"struct u;\nextern struct u v;\nstruct t { int a; };\nextern struct t w;\nextern struct u *p;\n"
       "typedef struct u ut;\nstruct u x2(void);\n",
       {"+e945"}, "945@2 Undefined struct used with extern\n"},
      {"int f(void);\ninline int f(void) { return 1; }\ninline int g(void);\nint g(void) { return 2; }\n"
       "inline int h(void);\ninline int h(void) { return 3; }\nint k(void);\nint k(void) { return 4; }\n",
       {"+e1727", "+e1728"},
       "1727@2 inline 'f' not previously defined inline at (line 1, file " + dir + "m.c)\n"
       "1728@4 'g' was previously defined inline at (line 3, file " + dir + "m.c)\n"},
      {"typedef unsigned long size_t;\ntypedef long ptrdiff_t;\n", {"+e410", "+e411"},
       "410@1 size_t not what was expected from fzl and/or fzu, using 'unsigned long'\n"
       "411@2 ptrdiff_t not what was expected from fdl option, using 'long'\n"},
      {"typedef unsigned long size_t;\ntypedef long ptrdiff_t;\n", {"+e410", "+e411", "+fzl", "+fdl"}, ""},
      {"typedef unsigned size_t;\ntypedef int ptrdiff_t;\ntypedef long my_size_t;\n", {"+e410", "+e411"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run_text(c.source, c.options);
    // Comparing for equality catches a repeated or an extra message, which a search for a
    // substring would let pass.
    EXPECT_EQ(messages, c.messages);
  }
}

// inline that differs between the modules of one run.
TEST_F(ParseTest, InlineThatDiffersAcrossModules) {
  write("a.c", "int f(void);\ninline int g(void) { return 2; }\n");
  write("b.c", "inline int f(void) { return 1; }\nint g(void);\n");
  run({"a.c", "b.c"}, {"+e1727", "+e1728"});
  EXPECT_EQ(messages, "1727@1 inline 'f' not previously defined inline at (line 1, file " + dir + "a.c)\n"
                      "1728@2 'g' was previously defined inline at (line 2, file " + dir + "a.c)\n");
}

// Prototypes of one function that differ between modules: the parameter
// lists are compared one by one; a different return type stays 15.
TEST_F(ParseTest, PrototypesThatDifferAcrossModules) {
  write("a.c", "int f(int);\nint g(int, char*);\nint h();\nint k(int);\nint m(int, ...);\nlong n(int);\n"
               "int p(const int, char *);\n");
  write("b.c", "int f(int, int);\nint g(int, long);\nint h(int);\nint k(void);\nint m(int);\nint n(int);\n"
               "int p(int, char * const);\n");
  run({"a.c", "b.c"}, {"+e15", "+e515", "+e516"});
  const std::string a = dir + "a.c";
  EXPECT_EQ(messages, "515@1 f has arg. count conflict (2 vs. 1) with line 1, file " + a + "\n"
                      "516@2 g has arg. type conflict (arg. no. 2) with line 2, file " + a + "\n"
                      "515@4 k has arg. count conflict (0 vs. 1) with line 4, file " + a + "\n"
                      "515@5 m has arg. count conflict (1 vs. 1+) with line 5, file " + a + "\n"
                      "15@6 n redeclared (line 6, file " + a + ") (basic)\n");
}

// A size_t that differs from the size options sets them: the next module's
// identical typedef is what they expect.
TEST_F(ParseTest, SizeTypedefsSetTheSizeOptions) {
  write("a.c", "typedef unsigned long size_t;\n");
  write("b.c", "typedef unsigned long size_t;\nsize_t n;\n");
  run({"a.c", "b.c"}, {"+e410"});
  EXPECT_EQ(messages, "410@1 size_t not what was expected from fzl and/or fzu, using 'unsigned long'\n");
}

// Tags defined in two places: a second complete definition at file level is
// a redefinition, and a use of a tag both places define compares the two.
// A block's own tag and a header's definition read again are neither.
TEST_F(ParseTest, TagsDefinedInTwoPlaces) {
  write("h.h", "struct shared { int v; };\n");
  write("a.c", "#include \"h.h\"\nstruct n { int a; };\nstruct m { int a; };\nstruct n;\n");
  write("b.c", "#include \"h.h\"\nstruct n { int a; };\nstruct m { long a; };\nstruct n v;\nstruct m w;\n"
               "struct shared s;\nvoid f(void) { struct q { int z; } l1; struct n { char c; } l2; (void)l1; (void)l2; }\n"
               "struct r { int a; };\nstruct r { int a; };\n");
  run({"a.c", "b.c"}, {"+e39", "+e631", "+e770"});
  const std::string a = dir + "a.c";
  EXPECT_EQ(messages, "39@2 Redefinition of symbol 'n' line 2, file " + a + "\n"
                      "39@3 Redefinition of symbol 'm' line 3, file " + a + "\n"
                      "770@4 tag n defined identically at line 2, file " + a + "\n"
                      "631@5 tag m defined differently at line 3, file " + a + "\n"
                      "39@9 Redefinition of symbol 'r' line 8, file " + dir + "b.c\n");
}

TEST_F(ParseTest, AHeaderOfSeveralModulesGivesOneSymbolNumber) {
  write("h.h", "#ifndef H\n#define H\nextern int shared;\nint api(int);\ntypedef struct node { int v; } node;\n#endif\n");
  write("a.c", "#include \"h.h\"\nint shared;\nint api(int n) { return n + shared; }\n");
  write("b.c", "#include \"h.h\"\nnode top;\nint use(void) { return api(shared) + top.v; }\n");
  std::vector<Record> rs = run({"a.c", "b.c"});
  EXPECT_EQ(messages, "");
  std::map<std::string, int> texts;  // symbol texts and how often they are written
  unsigned api = 0, shared = 0;
  for (const Record& r : rs) {
    // Only records that introduce a symbol are of interest, so those without a text and those of
    // kinds 1, 2 and 33 are left out of the count.
    if (r.text.empty() || r.kind == 1 || r.kind == 2 || r.kind == 33) continue;
    ++texts[r.text];
    if (r.text.rfind("api#", 0) == 0) api = r.number;
    if (r.text.rfind("shared#", 0) == 0) shared = r.number;
  }
  // Each external name is introduced once; later records name its number.
  EXPECT_EQ(texts["api#int#int"], 1);
  EXPECT_EQ(texts["shared#int"], 1);
  EXPECT_EQ(texts["use#int#void"], 1);
  EXPECT_EQ(texts["v#int"], 1);  // the member of the shared struct
  // Zero here means that no record introduced api. The test stops, as the counts below compare
  // record numbers with this one.
  ASSERT_NE(api, 0u);
  int api_calls = 0, shared_reads = 0;
  for (const Record& r : rs) {
    if (r.kind == 20 && r.number == api) ++api_calls;
    if (r.kind == 80 && r.number == shared) ++shared_reads;
  }
  EXPECT_EQ(api_calls, 1);
  // One read is in a.c, in n + shared, and the other in b.c, in the argument of api(shared). Both
  // are found under one number only if the modules share the symbol.
  EXPECT_EQ(shared_reads, 2);
}

TEST_F(ParseTest, SyntaxErrorsResynchroniseAndLaterFunctionsAreRead) {
  std::vector<Record> rs = run_text(
      "int before;\n"
      "int broken(void) { int x = (1 + ; x = 2; return x; }\n"
      "struct s { int a b; int c; } v;\n"
      "int ) junk;\n"
      "int after(void) { return before; }\n");
  // Only that something is reported is checked; which messages come, and how many, is left open.
  EXPECT_NE(messages, "");
  EXPECT_EQ(text_of(rs, "after"), "after#int#void");
  // The whole function is on one line, so its 18 and 19 records frame the read of before.
  EXPECT_EQ(events_on(rs, 5), "18:after 80:before 19:after");
  EXPECT_EQ(text_of(rs, "c"), "c#int");  // the member after the bad one
}

TEST_F(ParseTest, OldStyleDefinitionsAndGnuStatements) {
  std::vector<Record> rs = run_text(
      "int add(a, b) int a; char *b; { return a + *b; }\n"
      "int sw(int k) { void *l = &&out; switch (k) { case 1 ... 3: goto *l; default: break; }\n"
      "out: __asm__ volatile (\"nop\"); for (int i = 0; i < k; i++) ; return k; }\n");
  EXPECT_EQ(messages, "");
  // The parameter part after the second '#' is empty for an old-style definition, where f(void)
  // would give void. The types from the declarations before the body show up in the parameters'
  // own records, as b does below.
  EXPECT_EQ(text_of(rs, "add"), "add#int#");
  EXPECT_EQ(text_of(rs, "b"), "b#char *");
  EXPECT_EQ(text_of(rs, "i"), "i#int");
}

// Builds n labels in a row with different values, so case_labels(2) is " case 0: case 1:", all of
// them in front of one statement.
std::string case_labels(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(" case ").append(std::to_string(i)).append(":");
  return out;
}

// Sources made to exhaust the parser: nesting of every recursive form ends
// the run with the fatal stack overflow (never the machine's), long flat
// constructs are read to the end, and unfinished ones give syntax messages.
TEST_F(ParseTest, HostileSourcesEndWithAMessageOrAreRead) {
  // Far more levels than the parser accepts in any of the nested forms. The else-if chain and the
  // case labels also nest in the C grammar, but at 5000 links they must be read to the end without
  // reaching the limit.
  const int deep = 100000;
  struct Case {
    const char* what;
    std::string source;
    const char* message;  // the message number expected, "" for none
  };
  const Case cases[] = {
      {"parentheses", "int x = " + repeated("(", deep) + "1" + repeated(")", deep) + ";\n", "301@"},
      {"blocks", "void f(void) " + repeated("{", deep) + repeated("}", deep) + "\n", "301@"},
      {"statements", "void f(int x) {" + repeated("if (x) ", deep) + "x++; }\n", "301@"},
      {"initializers", "int a[1] = " + repeated("{", deep) + "0" + repeated("}", deep) + ";\n",
       "301@"},
      {"members", "struct s0 { " + repeated("struct { ", deep) + "int x;" + repeated(" } m;", deep) +
                      " };\n",
       "301@"},
      {"parameter lists", "int f" + repeated("(int (*)", deep) + "(void)" + repeated(")", deep) + ";\n",
       "301@"},
      {"typeof", "int y; " + repeated("__typeof__(", deep) + "y" + repeated(")", deep) + " z;\n",
       "301@"},
      {"statement expressions", "int y = " + repeated("({", deep) + "1;" + repeated("})", deep) + ";\n",
       "301@"},
      {"long sum", "int x; int y = x" + repeated(" + x", 200000) + ";\n", ""},
      {"long condition", "int x; int y = x" + repeated(" || x", 200000) + ";\n", ""},
      {"long comma list", "int x; void f(void) { x++" + repeated(", x++", 200000) + "; }\n", ""},
      {"else-if chain", "int x; void f(void) { if (x) x = 0;" + repeated(" else if (x) x++;", 5000) +
                            " }\n",
       ""},
      {"case labels", "int x; void f(void) { switch (x) {" + case_labels(5000) + " x++; } }\n", ""},
      {"unfinished block", "int f(void) { if (1) { while (", "10@"},
      {"unfinished member list", "struct s { int a; ", "10@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_text(c.source);
    // Checked apart from the message, since a program that crashed could have written its message
    // first.
    EXPECT_LT(status, 128);  // no signal
    if (*c.message) EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    else EXPECT_EQ(messages, "");
  }
}

}  // namespace

namespace {

TEST_F(ParseTest, DeclarationOutputListsTheDefinedExternals) {
  write("a.c", "int shared;\nextern int elsewhere;\nstatic int hidden(void) { return 1; }\n"
               "int (*table)[10];\nint add(int a, int b) { return a + b + hidden(); }\n");
  write("b.c", "int log_it(const char *f, ...) { return 0; }\nint add(int, int);\n");
  run({"a.c", "b.c"}, {"-odi(" + dir + "out.od)"});
  EXPECT_EQ(read_text(dir + "out.od"),
            "static int hidden(void);\n"
            "extern int shared;\n"
            "extern int (*table)[10];\n"
            "extern int add(int, int);\n"
            "extern int log_it(const char *, ...);\n");
  // The same two files are read again, as run removes only the record file. This form leaves out
  // the static function, repeats the -dLEVEL=2 option in its first line and marks the variadic
  // log_it.
  run({"a.c", "b.c"}, {"-dLEVEL=2", "-ol(" + dir + "out.ol)"});
  EXPECT_EQ(read_text(dir + "out.ol"),
            "/*lint -library -dLEVEL=2 */\n"
            "extern int shared;\n"
            "extern int (*table)[10];\n"
            "extern int add(int, int);\n"
            "extern _LINT_(V1) int log_it(const char *, ...);\n");
}

}  // namespace

namespace {

TEST_F(ParseTest, StatementChecksFollowTheFlow) {
  // All the checks are on in every row, so a row also fails when a check it was not written for
  // reports something.
  const std::vector<std::string> on = {"+e527", "+e533", "+e534", "+e82", "+e44", "+e646",
                                       "+e721", "+e722", "+e548", "+e744", "+e764"};
  struct Case {
    const char* body;      // the body of int t(int x), after the declarations
    const char* messages;  // "line number" words, in order
  };
  const Case cases[] = {
      {"return x;\n;\n", "4 527"},                              // a statement after return
      {"switch (x) { case 1: return 1;\ncase 2: break; default: return 0; }\nreturn 2;\n", ""},
      {"if (x) return 1; else return 2;\nx = 1;\n", ""},        // begins with a name: exempt
      {"if (x) return 1;\nreturn 2;\n", ""},
      {"if (x);\nreturn 1;\n", "3 721 4 548"},
      {"while (x);\nreturn 1;\n", "3 722"},
      {"for (;;) { if (x) break; }\nreturn 1;\n", ""},
      {"for (;;) { }\n;\n", "4 527"},                           // a loop without break
      {"stop(1);\n;\n", "4 527"},                               // a function that does not return
      {"switch (x) { case 1: stop(1); break; default: break; }\nreturn 0;\n", ""},
      {"switch (x) { default: break; }\nreturn 0;\n", "4 764"},
      {"switch (x) { case 1: break; }\nreturn 0;\n", "4 744"},
      {"switch (x) { case 0: while (x) { case 1: x--; } default: ; }\nreturn 0;\n", "3 646"},
      {"while (x) { case 1: break; }\nreturn 0;\n", "3 44"},
      {"x = 1;\n", "4 533"},                                    // the end is reachable
      {"return;\n", "3 533"},
      {"f2(x);\nreturn 0;\n", "3 534"},
      {"(void)f2(x);\nreturn 0;\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The function v after t returns a value on purpose. Its message is due in every row and shows
    // that checking goes on beyond t, whatever the body held.
    run_text(std::string("void stop(int) __attribute__((__noreturn__)); int f2(int);\nint t(int x) {\n") +
                 c.body + "}\nvoid v(void) { return 1; }\n",
             on);
    std::string got;
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) {
      std::size_t at = line.find('@'), space = line.find(' ');
      if (at == std::string::npos || space == std::string::npos) continue;
      // Takes a message apart at its '@' and first space: for one that begins with 527@4 and a
      // space, at is 3 and space is 5, so number is 527, where is 4 and the word pair added is "4
      // 527".
      std::string number = line.substr(0, at), where = line.substr(at + 1, space - at - 1);
      // v's return, checked below
      if (number == "82" || line.find("should not return") != std::string::npos) continue;
      if (!got.empty()) got.push_back(' ');
      got += where + " " + number;
    }
    EXPECT_EQ(got, c.messages) << messages;
    // The loop above dropped these messages from got, so they are looked for in the full output
    // instead.
    EXPECT_NE(messages.find("82@"), std::string::npos) << messages;
    EXPECT_NE(messages.find("function v should not return a value"), std::string::npos) << messages;
  }
}

}  // namespace
