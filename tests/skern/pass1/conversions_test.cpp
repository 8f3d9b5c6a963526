// skern1's conversion checks, run as the program on small modules: values
// converted by assignment, initialization, return and argument passing
// (arithmetic targets with their size, precision, sign and information
// messages, pointers, enumerations and aggregates, addresses of automatic
// variables), the significant bits that let values that fit pass without a
// message, the usual arithmetic conversions of binary operands, and calls
// checked against their prototypes and the functions' semantics.
#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

// The messages of the last run as "number text" lines, without the
// completion line.
std::string shown(const std::string& messages) {
  std::string out;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    // A line such as "915@6 Implicit conversion" becomes "915 Implicit conversion": the digits
    // before '@' are kept, the source line number between '@' and the first space is dropped, and
    // the rest follows with its space. Expected texts therefore do not depend on how many lines
    // the prelude takes. Lines lacking either mark are skipped.
    std::size_t at = line.find('@'), space = line.find(' ');
    if (at == std::string::npos || space == std::string::npos) continue;
    std::string number = line.substr(0, at);
    if (number == "900") continue;
    out.append(number).append(line.substr(space)).push_back('\n');
  }
  return out;
}

// The messages field is compared with the whole result of shown(), so an empty string asserts that
// the code is accepted silently, and an extra, missing or reordered message fails the case.
struct Case {
  const char* code;      // statements of a function body after the declarations
  const char* messages;  // "number text" lines in order
};

// Tables of cases go through check(), which puts the code into the body of a void function. Tests
// that need return values, initializers at file scope or several files call write() and run()
// themselves and pass their own options.
class ConversionTest : public ParseTest {
 protected:
  // Runs each case inside a function of `prelude`'s declarations with every
  // conversion message enabled.
  void check(const char* prelude, const Case* begin, const Case* end, const char* extension = "c",
             std::vector<std::string> options = {}) {
    // These come first and the caller's options are appended after them, because a later option
    // overrides an earlier one: a test passing "-e915" takes back the "+e915" given here and can
    // leave 915 out of its expected texts.
    std::vector<std::string> on = {"+e524", "+e542", "+e569", "+e570", "+e573", "+e574", "+e604",
                                   "+e605", "+e64",  "+e110", "+e111", "+e118", "+e119", "+e418",
                                   "+e712", "+e713", "+e730", "+e732", "+e733", "+e734", "+e735",
                                   "+e736", "+e737", "+e746", "+e747", "+e789", "+e793", "+e912",
                                   "+e915", "+e917", "+e919"};
    on.insert(on.end(), options.begin(), options.end());
    // Each case rewrites the module and gets its own run, so a declaration such as "char x" can
    // appear in many rows without clashing. A failed comparison does not stop the loop, and the
    // trace names the code that failed.
    for (const Case* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->code);
      // The code lands inside t(), so variables declared in a case are automatic unless marked
      // static, while those of the prelude are at file scope. The address checks (789 and 733)
      // depend on that difference. The extension selects the language: "c" or "cpp".
      write(std::string("m.") + extension, std::string(prelude) + "\nvoid t(void) {\n" + c->code + "\n}\n");
      run({std::string("m.") + extension}, on);
      EXPECT_EQ(shown(messages), c->messages) << messages;
    }
  }
};

// The declarations the cases use; the sizes are the defaults (int and long
// 4 bytes, double 8, pointers 4).
constexpr const char* kScalars =
    "char c; signed char sc; unsigned char uc; short s; unsigned short us;\n"
    "int i; unsigned u; long l; unsigned long ul; long long ll; unsigned long long ull;\n"
    "float f; double d; long double ld; _Bool b;\n"
    "struct bits { unsigned uf : 3; int sf : 4; } bf;\n"
    "enum color { RED, GREEN } e; enum shape { ROUND } sh;";

TEST_F(ConversionTest, ArithmeticTargetsFollowTheRulesInOrder) {
  // The order within a row matters too: for "l = ll" the size message 919 comes first, then 712,
  // then the general 915. Bit counts leave out the sign, so int to char reads 31 to 7. "u = f" has
  // no 919, both types being 4 bytes, but "u = -1.5" has one for 8 to 4 bytes, and it gets 570
  // instead of 732 because the value is known to be negative.
  const Case cases[] = {
      {"i = s;", "915 Implicit conversion (assignment) short to int\n"},
      {"i = i;", ""},
      {"l = ll;", "919 Implicit conversion (assignment) (__int64 to long)\n"
                  "712 Loss of precision (assignment) (__int64 to long)\n"
                  "915 Implicit conversion (assignment) __int64 to long\n"},
      {"ll = i;", "919 Implicit conversion (assignment) (int to __int64)\n"
                  "915 Implicit conversion (assignment) int to __int64\n"},
      {"c = i;", "734 Loss of precision (assignment) (31 bits to 7 bits)\n"
                 "915 Implicit conversion (assignment) int to char\n"},
      {"s = l;", "734 Loss of precision (assignment) (31 bits to 15 bits)\n"
                 "915 Implicit conversion (assignment) long to short\n"},
      {"i = u;", "713 Loss of precision (assignment) (unsigned int to int)\n"
                 "915 Implicit conversion (assignment) unsigned int to int\n"},
      {"u = i;", "732 Loss of sign (assignment) (int to unsigned int)\n"
                 "915 Implicit conversion (assignment) int to unsigned int\n"},
      {"ul = i;", "732 Loss of sign (assignment) (int to unsigned long)\n"
                  "915 Implicit conversion (assignment) int to unsigned long\n"},
      {"i = d;", "524 Loss of precision (assignment) (double to int)\n"
                 "919 Implicit conversion (assignment) (double to int)\n"
                 "915 Implicit conversion (assignment) double to int\n"},
      {"u = f;", "524 Loss of precision (assignment) (float to unsigned int)\n"
                 "732 Loss of sign (assignment) (float to unsigned int)\n"
                 "915 Implicit conversion (assignment) float to unsigned int\n"},
      {"u = -1.5;", "524 Loss of precision (assignment) (double to unsigned int)\n"
                    "570 Loss of sign (assignment) (double to unsigned int)\n"
                    "919 Implicit conversion (assignment) (double to unsigned int)\n"
                    "915 Implicit conversion (assignment) double to unsigned int\n"},
      {"d = i;", "919 Implicit conversion (assignment) (int to double)\n"
                 "915 Implicit conversion (assignment) int to double\n"},
      {"f = d;", "919 Implicit conversion (assignment) (double to float)\n"
                 "736 Loss of precision (assignment) (64 bits to 32 bits)\n"
                 "915 Implicit conversion (assignment) double to float\n"},
      {"d = ld;", "919 Implicit conversion (assignment) (long double to double)\n"
                  "735 Loss of precision (assignment) (128 bits to 64 bits)\n"
                  "915 Implicit conversion (assignment) long double to double\n"},
      {"i = e;", ""},                                  // an enumeration is its int
      {"c = e;", "734 Loss of precision (assignment) (31 bits to 7 bits)\n"
                 "915 Implicit conversion (assignment) int to char\n"},
      {"bf.uf = i;", "732 Loss of sign (assignment) (int to bit field)\n"
                     "915 Implicit conversion (assignment) int to bit field\n"},
      {"i = bf.uf;", "915 Implicit conversion (assignment) unsigned int to int\n"},
      {"b = i;", "734 Loss of precision (assignment) (31 bits to 1 bits)\n"
                 "915 Implicit conversion (assignment) int to bool\n"},
      {"i = &i;", "64 Type mismatch (assignment) (basic)\n"},
      {"i = bf;", "64 Type mismatch (assignment) (basic)\n"},
      {"const int k = 1; k = 2;", "111 Assignment to const object\n"},
      {"const int k = 1, m = 2; k = m;", "111 Assignment to const object\n"},
  };
  // A 16-byte long double makes it larger than double, which is what gives "d = ld" its 919 and
  // the "128 bits to 64 bits" of its 735.
  check(kScalars, std::begin(cases), std::end(cases), "c", {"-sld16"});
}

TEST_F(ConversionTest, ConstantsAreCheckedByTheBitsOfTheirValue) {
  // A constant is judged by the bits its value needs, not by its type. 127 needs 7 bits and fits a
  // char, 128 needs 8 and does not; -128 fits in 7 bits beside the sign, -129 needs 8. A negative
  // value going to an unsigned target is reported as 570, whatever its size. The 3-bit unsigned
  // field takes 0 to 7 and the 4-bit signed one -8 to 7; outside that both give 542 in place of
  // 569 or 570.
  const Case cases[] = {
      {"char x = 127; signed char y = -128; unsigned char z = 255; short w = -32768;", ""},
      {"char x = 'a'; char y = '\\xff';", ""},
      {"char x = 128;", "569 Loss of information (initialization) (8 bits to 7 bits)\n"},
      {"signed char x = -129;", "569 Loss of information (initialization) (8 bits to 7 bits)\n"},
      {"unsigned char x = 256;", "569 Loss of information (initialization) (9 bits to 8 bits)\n"},
      {"unsigned short x = 0x10000;", "569 Loss of information (initialization) (17 bits to 16 bits)\n"},
      {"unsigned x = -1;", "570 Loss of sign (initialization) (int to unsigned int)\n"},
      {"unsigned char x = -1;", "570 Loss of sign (initialization) (int to unsigned char)\n"},
      {"int x = 0x80000000u;", "569 Loss of information (initialization) (32 bits to 31 bits)\n"},
      {"int x = 5u;", ""},
      {"_Bool x = 1; _Bool y = 0;", ""},
      {"_Bool x = 2;", "569 Loss of information (initialization) (2 bits to 1 bits)\n"},
      {"bf.uf = 7; bf.sf = -8; bf.sf = 7;", ""},
      {"bf.uf = 8;", "542 Excessive size for bit field\n"},
      {"bf.uf = -1;", "542 Excessive size for bit field\n"},
      {"bf.sf = 8;", "542 Excessive size for bit field\n"},
      {"e = 1;", ""},                                  // fie: an int is an enumeration's value
  };
  // With the general conversion messages 915 and 919 off, an empty expected text means that the
  // value itself was found to fit.
  check(kScalars, std::begin(cases), std::end(cases), "c", {"-e915", "-e919"});
}

TEST_F(ConversionTest, ExpressionsThatFitTheirTargetNeedNoMessage) {
  // The bits of a result are bounded from its operands. "u >> 24" leaves 32 - 24 = 8 bits and fits
  // unsigned char, "u >> 20" leaves 12. A mask limits the result to its own width, so 0x1ff gives
  // 9. A sum needs one bit more than its wider operand: uc + 1 gives 9. A product adds the widths:
  // uc * uc gives 16 and fits unsigned short, and multiplying by 2, a 2-bit constant, makes it 18.
  // "uc - uc" can be negative and so loses a sign; "uc + uc" cannot.
  const Case cases[] = {
      {"uc = u & 0xff;", ""},
      {"uc = u >> 24;", ""},
      {"uc = u % 200;", ""},
      {"uc = i > 0;", ""},
      {"b = i == 2 || !c;", ""},
      {"us = uc * uc;", ""},
      {"c = uc & 0x7f;", ""},
      {"uc = i ? 1 : 2;", ""},
      {"s = (unsigned char)i;", ""},
      {"uc = u >> 20;", "734 Loss of precision (assignment) (12 bits to 8 bits)\n"},
      {"uc = uc + 1;", "734 Loss of precision (assignment) (9 bits to 8 bits)\n"},
      {"c = c + 1;", "734 Loss of precision (assignment) (8 bits to 7 bits)\n"},
      {"us = uc * uc * 2;", "734 Loss of precision (assignment) (18 bits to 16 bits)\n"},
      {"uc = i & 0x1ff;", "734 Loss of precision (assignment) (9 bits to 8 bits)\n"},
      {"uc = u & i;", "737 Loss of sign in promotion from int to unsigned int\n"
                      "734 Loss of precision (assignment) (32 bits to 8 bits)\n"},
      {"u = uc - uc;", "732 Loss of sign (assignment) (int to unsigned int)\n"},
      {"u = uc + uc;", ""},
  };
  // 912 is off as well because operands such as "u & 0xff" mix int and unsigned, which would
  // otherwise be reported for the operator rather than for the assignment.
  check(kScalars, std::begin(cases), std::end(cases), "c", {"-e915", "-e919", "-e912"});
}

TEST_F(ConversionTest, PointerTargets) {
  const char* prelude =
      "int i; char c; char *cp; const char *ccp; volatile int *vip; int *ip; void *vp;\n"
      "unsigned char *ucp; int **ipp; struct s { int m; } *sp; struct s sv; struct t { int m; } tv;\n"
      "int (*fp)(int); int fi(int); long fl(int);\n"
      "typedef int myint; myint *mp;";
  // Dropping const or volatile from the pointed-to type gives 605, adding it is silent. A constant
  // zero, also as 0L or (void *)0, is a null pointer, while 1 is a mismatch. A typedef counts as
  // the type it names, but struct s and struct t stay different although their members are alike,
  // and a function returning long does not match a pointer to one returning int, even with both
  // types 4 bytes.
  const Case cases[] = {
      {"cp = ccp;", "605 Increase in pointer capability (assignment)\n"},
      {"ip = vip;", "605 Increase in pointer capability (assignment)\n"},
      {"ccp = cp; vip = ip;", ""},
      {"cp = 0; ip = (void *)0; sp = 0L;", ""},
      {"ip = vp; vp = sp; vp = fp;", ""},             // void * goes with any object pointer in C
      {"ip = cp;", "64 Type mismatch (assignment) (ptrs to basic)\n"},
      {"ip = ipp;", "64 Type mismatch (assignment) (ptrs to basic)\n"},
      {"ucp = cp;", "64 Type mismatch (assignment) (ptrs to basic)\n"},
      {"ip = i;", "64 Type mismatch (assignment) (basic)\n"},
      {"ip = 1;", "64 Type mismatch (assignment) (basic)\n"},
      {"ip = mp; mp = ip;", ""},
      {"fp = fi; fp = &fi;", ""},
      {"fp = fl;", "64 Type mismatch (assignment) (ptrs to basic)\n"},
      {"sp = &sv;", ""},
      {"sv = tv;", "64 Type mismatch (assignment) (basic)\n"},
      {"char buf[4] = \"abc\"; char *p = buf; const char *q = \"x\";", ""},
      // A qualifier added to what is pointed to, itself a pointer, is fine;
      // one added a level further down is not.
      {"char **pp = 0; char *const *cpp = pp; const char **qpp = pp;",
       "64 Type mismatch (initialization) (ptrs to qualification)\n"},
  };
  check(prelude, std::begin(cases), std::end(cases));
  // Tolerances: pointers to signed and unsigned chars (-epuc), any pointers (-epp).
  const Case tolerated[] = {{"ucp = cp; cp = ucp;", ""}};
  // Both directions are tried, so the option has to lift the mismatch between char and unsigned
  // char pointers whichever side is the target.
  check(prelude, std::begin(tolerated), std::end(tolerated), "c", {"-epuc"});
  const Case any[] = {{"ip = cp; ip = ipp;", ""}};
  check(prelude, std::begin(any), std::end(any), "c", {"-epp"});
  // C++: a void pointer does not go to an object pointer; a derived class's
  // pointer goes to its bases'; classes convert through their constructors
  // and conversion functions.
  const Case cpp[] = {
      {"vp = ip; ip = (int *)vp;", ""},
      {"ip = vp;", "64 Type mismatch (assignment) (ptrs to void/nonvoid)\n"},
      {"E e; D d; B *p = &d; take(&e);", ""},
      {"A a = 5; int i = a; A b = a;", ""},
      {"D d; A *pa = &d;", "64 Type mismatch (initialization) (ptrs to basic)\n"},
  };
  // The "cpp" extension makes these rules apply: the same "ip = vp" was silent in the C table
  // above. E reaches B through D, so take(&e) covers a base two levels up. In the A row, 5 goes in
  // through the constructor and comes out as int through the conversion function; A is no base of
  // D, so that pointer is refused.
  check("void *vp; int *ip;\nstruct B { int x; }; struct D : B { int y; }; struct E : D { };\n"
        "struct A { A(int); operator int() const; }; void take(B *);",
        std::begin(cpp), std::end(cpp), "cpp");
}

TEST_F(ConversionTest, AddressesOfAutomaticVariablesThatOutliveThem) {
  const char* prelude = "int *g; static int *h;";
  // The target decides the message: a pointer with static storage, such as g or h, gives 789, and
  // an automatic one from an enclosing block gives 733. An inner pointer to an outer variable is
  // silent, since the variable lives longer. An array is named whether it decays, as in "h = a",
  // or one of its elements is addressed, as in "&a[1]".
  const Case cases[] = {
      {"int x; g = &x;", "789 Assigning address of auto (x) to static\n"},
      {"int a[3]; h = a;", "789 Assigning address of auto (a) to static\n"},
      {"static int x; g = &x;", ""},
      {"int *p; { int y; p = &y; }", "733 Assigning address of auto (y) to outer scope symbol p.\n"},
      {"int y; int *p; p = &y; { int *q = &y; }", ""},
      {"struct { int m; } sv; int *p; { int a[2]; p = &a[1]; }",
       "733 Assigning address of auto (a) to outer scope symbol p.\n"},
  };
  check(prelude, std::begin(cases), std::end(cases));
  write("r.c",
        "int *r1(void) { int x; return &x; }\n"
        "char *r2(void) { char b[8]; return b; }\n"
        "int *r3(int *p) { static int s; if (p) return p; return &s; }\n"
        "struct s { int m; };\nint *r4(void) { struct s v; return &v.m; }\n");
  // r3 must stay silent: it returns the value of a parameter and the address of a static. For
  // "&v.m" the message names the whole variable v, not the member.
  run({"r.c"}, {"+e604"});
  EXPECT_EQ(shown(messages), "604 Returning address of auto (x)\n"
                             "604 Returning address of auto (b)\n"
                             "604 Returning address of auto (v)\n");
}

TEST_F(ConversionTest, BinaryOperandsBroughtToACommonKind) {
  // Converting int to unsigned gives 912 and, if the value may be negative, 737. Between them
  // comes 574 for < and >, or 573 for division; == has no such middle message. The constants 0 and
  // 2 and a promoted unsigned char cannot be negative, so those mixes stop at 912, while -1 gets
  // the full set. Promoting short to int in "i + s" is not reported.
  const Case cases[] = {
      {"i = i + s;", ""},
      {"l = i + l;", "912 Implicit binary conversion from int to long\n"},
      {"d = i * d;", "912 Implicit binary conversion from int to double\n"},
      {"i = i < u;", "912 Implicit binary conversion from int to unsigned int\n"
                     "574 Signed-unsigned mix with relational\n"
                     "737 Loss of sign in promotion from int to unsigned int\n"},
      {"u = i / u;", "912 Implicit binary conversion from int to unsigned int\n"
                     "573 Signed-unsigned mix with divide\n"
                     "737 Loss of sign in promotion from int to unsigned int\n"},
      {"i = i == u;", "912 Implicit binary conversion from int to unsigned int\n"
                      "737 Loss of sign in promotion from int to unsigned int\n"},
      {"i = u > 0; i = u > uc; u = u / 2;",        // non-negative: no sign to lose
       "912 Implicit binary conversion from int to unsigned int\n"
       "912 Implicit binary conversion from int to unsigned int\n"
       "912 Implicit binary conversion from int to unsigned int\n"},
      {"i = u > -1;", "912 Implicit binary conversion from int to unsigned int\n"
                      "574 Signed-unsigned mix with relational\n"
                      "737 Loss of sign in promotion from int to unsigned int\n"},
  };
  // The assignment messages 915, 713 and 732 are off, so the rows speak about the operators alone.
  check(kScalars, std::begin(cases), std::end(cases), "c", {"-e915", "-e713", "-e732"});
}

TEST_F(ConversionTest, CallsAgainstTheirPrototypes) {
  const char* prelude =
      "int two(int, long); int none(void); int vf(const char *, ...); int old();\n"
      "void flag(int); void bflag(_Bool); int (*fp)(int); struct ops { int (*op)(); } ops;\n"
      "char *strcpy(char *, const char *); unsigned long strlen(const char *);\n"
      "int many(int, ...);";
  // The number in 118 and 119 is the count passed, not the count wanted. "none(void)" is a
  // prototype with no parameters, so an argument is one too many, while the empty parentheses of
  // "old()" and "op" are no prototype in C and give 746. "flag(1 < 2)" gets 730 for a Boolean
  // going to an int; with a _Bool parameter that is replaced by the coercion from int. The
  // arguments matching "..." are not checked against a type.
  const Case cases[] = {
      {"two(1, 2L);", ""},
      {"two(1);", "118 Too few arguments (1) for prototype 'two'\n"},
      {"two(1, 2L, 3);", "119 Too many arguments (3) for prototype 'two'\n"},
      {"none(1);", "119 Too many arguments (1) for prototype 'none'\n"},
      {"vf(\"%d %d\", 1, 2); vf(\"x\");", ""},
      {"vf();", "118 Too few arguments (0) for prototype 'vf'\n"},
      {"old(1, 2);", "746 call to old not made in the presence of a prototype\n"},
      {"ops.op(1);", "746 call to op not made in the presence of a prototype\n"},
      {"((int (*)())0)();", "746 call to unidentified function not made in the presence of a prototype\n"},
      {"undeclared(1);", "746 call to undeclared not made in the presence of a prototype\n"},
      {"__builtin_expect(1, 0);", ""},
      {"two(1, 2);", "917 Prototype coercion (arg. no. 2) int to long\n"},
      {"two(2.5, 2L);", "524 Loss of precision (arg. no. 1) (double to int)\n"
                        "747 Significant prototype coercion (arg. no. 1) double to int\n"
                        "917 Prototype coercion (arg. no. 1) double to int\n"},
      {"long x = 0; fp(x);", "917 Prototype coercion (arg. no. 1) long to int\n"},
      {"flag(1 < 2);", "730 Boolean argument to function\n"},
      {"bflag(1 < 2);", "917 Prototype coercion (arg. no. 1) int to bool\n"},
      {"strcpy(0, \"a\");", "418 Passing null pointer to function strcpy, arg. no. 1\n"},
      {"strlen((void *)0);", "418 Passing null pointer to function strlen, arg. no. 1\n"},
      {"char b[2]; strcpy(b, \"a\"); strlen(b);", ""},
  };
  check(prelude, std::begin(cases), std::end(cases), "c", {"-e718", "-e534"});
  // More than 31 arguments are beyond what a C compiler must take.
  std::string args = "1";
  // The loop appends 2 to 32 after the initial 1, giving 32 arguments, one above the limit.
  for (int n = 2; n <= 32; ++n) args += ", " + std::to_string(n);
  // The case below keeps a bare pointer into this string, so it must be a named variable that
  // stays unchanged until check() returns.
  std::string call = "many(" + args + ");";
  const Case limit[] = {
      {call.c_str(), "793 ANSI limit of 31 'function arguments' exceeded -- processing is unaffected\n"}};
  check(prelude, std::begin(limit), std::end(limit), "c", {"+e793", "-e534"});
}

TEST_F(ConversionTest, FunctionSemanticsCanBeGivenAndTakenAway) {
  const char* prelude = "char *strcpy(char *, const char *); void copy(char *, const char *);";
  const Case given[] = {
      {"copy(0, \"a\");", "418 Passing null pointer to function copy, arg. no. 1\n"},
      {"strcpy(0, \"a\");", "418 Passing null pointer to function strcpy, arg. no. 1\n"}};
  // The first name lends its semantics to the one after it: copy now refuses a null first argument
  // as strcpy does, and strcpy keeps its own check.
  check(prelude, std::begin(given), std::end(given), "c", {"-function(strcpy,copy)", "-e534"});
  const Case removed[] = {{"strcpy(0, \"a\"); copy(0, 0);", ""}};
  // With a single name the option removes the semantics instead. copy(0, 0) is silent too, because
  // what the previous check() gave to copy does not carry over into a new run.
  check(prelude, std::begin(removed), std::end(removed), "c", {"-function(strcpy)", "-e534"});
}

TEST_F(ConversionTest, ReturnedValuesAndInitializers) {
  // The messages come in source order: the initializers of c and u, then the returns of f1 and f5.
  // The plain return of f3 and the null pointer of f4 must add nothing.
  write("r.c",
        "long g = 1; char c = 300; unsigned u = -1;\n"
        "char f1(int x) { return x; }\n"
        "int f2(long x) { return x; }\n"
        "void f3(void) { return; }\n"
        "int *f4(void) { return 0; }\n"
        "char *f5(const char *p) { return p; }\n");
  run({"r.c"}, {"+e569", "+e570", "+e734", "+e712", "+e605"});
  EXPECT_EQ(shown(messages), "569 Loss of information (initialization) (9 bits to 7 bits)\n"
                             "570 Loss of sign (initialization) (int to unsigned int)\n"
                             "734 Loss of precision (return) (31 bits to 7 bits)\n"
                             "605 Increase in pointer capability (return)\n");
  // With the target's long twice the size of int.
  run({"r.c"}, {"-sl8", "+e712", "+e919"});
  // f2 was silent in the first run although 712 was on, because long and int then had the same
  // size. With an 8-byte long it gets both 919 and 712. The constant 1 in "long g = 1" gets 919 as
  // well, since the change of size counts there even when no value is lost.
  EXPECT_EQ(shown(messages), "919 Implicit conversion (initialization) (int to long)\n"
                             "919 Implicit conversion (return) (long to int)\n"
                             "712 Loss of precision (return) (long to int)\n");
}

TEST_F(ConversionTest, ArgumentsKeepTheirUsageEvents) {
  // The array passed to a pointer parameter has its address taken; a
  // pointer argument is read.
  std::vector<Record> rs = run_text(
      "void take(char *, const int *);\nvoid t(void) {\nchar a[4]; int *p = 0;\ntake(a, p);\n}\n");
  EXPECT_EQ(events_on(rs, 4), "20:take 82:a 80:p");
}

}  // namespace

namespace {

TEST_F(ConversionTest, BuiltinResultsHaveTheTypesTheCompilerGivesThem) {
  // The generic builtins take their result type from what the pointer points to, so the short and
  // char results go back without a message. Had they returned int, 734 would appear.
  // __builtin_bswap32 yields 32 unsigned bits, too many for the 7 of a char.
  const Case cases[] = {
      {"s = __sync_fetch_and_add(&s, 1); c = __atomic_load_n(&c, 0);", ""},
      {"us = __builtin_bswap16(us); ull = __builtin_bswap64(ull);", ""},
      {"c = __builtin_bswap32(u);", "734 Loss of precision (assignment) (32 bits to 7 bits)\n"},
  };
  check(kScalars, std::begin(cases), std::end(cases), "c", {"-e915", "-e919", "-e718"});
}

TEST_F(ConversionTest, ConstantComparisonsAndCharactersHaveTheirCValues) {
  struct Value {
    const char* source;
    const char* name;
    const char* text;
    const char* option;
  };
  // (unsigned long)-1 is the largest unsigned long, so X is 1; compared as signed it would be 0.
  // In Y the -1 becomes the largest unsigned int, which is not below 0, giving 0. '\xff' depends
  // on the option: -1 with plain char signed (-fcu), 255 with it unsigned (+fcu).
  const Value values[] = {
      {"enum { X = (unsigned long)0x7fffffff <= (unsigned long)-1 };", "X", "X#1", "-fcu"},
      {"enum { Y = -1 < 0u };", "Y", "Y#0", "-fcu"},
      {"enum { C = '\\xff' };", "C", "C#-1", "-fcu"},
      {"enum { C = '\\xff' };", "C", "C#255", "+fcu"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.source);
    std::vector<Record> rs = run_text(std::string(v.source) + "\n", {v.option});
    EXPECT_EQ(text_of(rs, v.name), v.text);
  }
}

}  // namespace

namespace {

TEST_F(ConversionTest, BraceListElementsAreConvertedToWhatTheyInitialize) {
  const char* prelude =
      "struct pt { char x; unsigned char y; char *name; }; struct line { struct pt a, b; };\n"
      "union u { char c; int i; };";
  // An element is checked against the member or array element it lands on. In {3, 400} the 400
  // goes to the unsigned char y and needs 9 bits; a designator such as .y picks its target by
  // name. A union's list goes to its first member, so 300 is checked against char c although int i
  // could hold it. In {1, 2, 3} the 3 meets the pointer name, for which 0 would do. A compound
  // literal follows the same rules.
  const Case cases[] = {
      {"char a[3] = {1, 2, 300};", "569 Loss of information (initialization) (9 bits to 7 bits)\n"},
      {"struct pt p = {1, 256, 0};", "569 Loss of information (initialization) (9 bits to 8 bits)\n"},
      {"struct pt p = {.y = -1};", "570 Loss of sign (initialization) (int to unsigned char)\n"},
      {"struct pt p = {1, 2, 3};", "64 Type mismatch (initialization) (basic)\n"},
      {"struct line l = {{1, 2}, {3, 400}};", "569 Loss of information (initialization) (9 bits to 8 bits)\n"},
      {"struct line l = {1, 2, 0, 3, 4000, 0};", ""},  // braces elided: not followed
      {"char s[] = {\"abc\"}; char t[2][4] = {\"abc\", \"def\"};", ""},
      {"int x = {300}; char y = {300};", "569 Loss of information (initialization) (9 bits to 7 bits)\n"},
      {"union u v = {300};", "569 Loss of information (initialization) (9 bits to 7 bits)\n"},
      {"int m[2][2] = {{1, 2}, {3, 4}}; int k[] = {[1] = 2, [0] = 1};", ""},
      {"struct pt p = {.x = 1, .name = \"n\"}; struct pt q = (struct pt){1, 2, 0};", ""},
      {"struct pt p = (struct pt){1, 2, 3};", "64 Type mismatch (initialization) (basic)\n"},
  };
  check(prelude, std::begin(cases), std::end(cases), "c", {"-e915", "-e919"});
}

}  // namespace

namespace {

TEST_F(ConversionTest, NearPointersWhereFarPointersAreLarger) {
  // strcpy is declared in a header of its own because 932 concerns library functions, and
  // "+libh(lib.h)" below marks that header as a library's.
  write("lib.h", "char *strcpy(char *, const char *);\n");
  write("m.c", "#include \"lib.h\"\nint *g;\nvoid t(void) { int x; char b[2]; g = &x; strcpy(b, \"a\"); }\n");
  run({"m.c"}, {"-spFD8", "+libh(lib.h)", "+e932", "+e934"});
  // x and b are automatic and so are near data, giving 934 where their addresses are taken. The
  // string literal is no automatic variable: it appears only in 932, as the second argument to
  // strcpy.
  EXPECT_EQ(shown(messages), "934 Taking address of near auto variable (x) (assignment)\n"
                             "934 Taking address of near auto variable (b) (arg. no. 1)\n"
                             "932 Passing near pointer to library function (arg. no. 1) (strcpy)\n"
                             "932 Passing near pointer to library function (arg. no. 2) (strcpy)\n");
  // Pointers of one size: nothing to say.
  run({"m.c"}, {"-sp8", "+libh(lib.h)", "+e932", "+e934"});
  EXPECT_EQ(shown(messages), "");
}

}  // namespace

namespace {

TEST_F(ConversionTest, AssigningToAParameterWrittenAsAnArray) {
  write("p.c", "void f(char a[10], char *b) {\na = b;\nb = a;\n}\nvoid g(a) char a[]; {\na = 0;\n}\n");
  run({"p.c"}, {"+e608"});
  // The raw text is compared here instead of shown(), since the line numbers 2 and 6 are part of
  // what is tested. Cutting at "900@" removes the completion line.
  EXPECT_EQ(messages.substr(0, messages.find("900@")), "608@2 Assigning to an array parameter\n"
                                                       "608@6 Assigning to an array parameter\n");
}

}  // namespace
