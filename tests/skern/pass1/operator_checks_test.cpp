// The operator checks of skern1's expression typing and the order of
// evaluation, run as the program on one statement each: every case turns
// on only the messages it is about and expects exactly those it names
// (an empty text: the statement is accepted silently).
#include <vector>

#include "parse_fixture.h"

using namespace parse_fixture;

namespace {

// The statement stands on line 9, inside a function with these names in
// view.
const char* const kPrologue =
    "struct S { int m; unsigned b : 1; } s, t;\n"
    "enum E { A, B } e1, e2;\n"
    "int f(int, ...); void g(void);\n"
    "int x, y, *p, a[4]; long l; unsigned u; unsigned char uc; double d, *dp;\n"
    "char *cp; void *vp; const int cx = 1; _Bool bo; volatile int v;\n"
    "void h(void) {\n"
    "  register int r = 0;\n"
    "  (void)r;\n";

// One statement for the body of h. Messages not listed stay off, so a case says nothing about
// others that the statement might also raise.
struct Case {
  const char* statement;
  std::vector<int> messages;  // the messages turned on
  const char* expected;       // "number text" lines, all at line 9
};

// Does two jobs in one pass: it appends "+e564" and the like to the caller's options and returns
// the bare numbers for the failure text.
std::string options_text(const std::vector<int>& numbers, std::vector<std::string>& options) {
  std::string shown;
  for (int n : numbers) {
    options.push_back("+e" + std::to_string(n));
    shown += std::to_string(n) + " ";
  }
  return shown;
}

// The messages with the line taken out of the "number@line text" layout,
// lines other than 9 kept whole so that a misplaced one shows.
std::string at_statement_line(const std::string& messages) {
  std::string out;
  std::size_t start = 0;
  while (start < messages.size()) {
    // When the last line has no newline, end is npos; substr then takes all that is left, and
    // start moves to the end of the text so that the loop stops.
    std::size_t end = messages.find('\n', start);
    std::string line = messages.substr(start, end - start);
    start = end == std::string::npos ? messages.size() : end + 1;
    // Lines of message 900, wrap-up headers and empty lines can come with any run and say nothing
    // about the statement, so they are left out.
    if (line.rfind("900@", 0) == 0 || line.find("Global Wrap-up") != std::string::npos || line.empty())
      continue;
    // "564@9 variable x" becomes "564 variable x". The blank in the pattern matters: "564@90 ..."
    // does not match and stays whole, so the comparison fails visibly.
    std::size_t at = line.find("@9 ");
    if (at != std::string::npos) line = line.substr(0, at) + " " + line.substr(at + 3);
    out.append(line).push_back('\n');
  }
  return out;
}

class OperatorChecksTest : public ParseTest {
 protected:
  // Runs the program once per case. The extra options go in front of the +e options and apply to
  // all cases of the call.
  void check(const std::vector<Case>& cases, std::vector<std::string> extra = {}) {
    for (const Case& c : cases) {
      std::vector<std::string> options = extra;
      std::string shown = options_text(c.messages, options);
      run_text(std::string(kPrologue) + "  " + c.statement + "\n}\n", options);
      std::string want = c.expected;
      // Cases are written without the last newline, while at_statement_line ends every line with
      // one. An empty expectation must stay empty, as it stands for silence.
      if (!want.empty()) want.push_back('\n');
      // The name messages means the output kept by the fixture here, not the list of numbers in
      // the case.
      EXPECT_EQ(at_statement_line(messages), want) << c.statement << " with " << shown;
    }
  }
};

// What counts is a change on one side and a use on the other. In "x = (x = 1) + (y = 2)" the outer
// assignment and the inner one both change x. "f(v, v)" changes nothing visible but is reported
// because v is volatile, whereas "f(x, x)" is silent. "f(&x, x++)" is silent too: taking an
// address does not read the value.
TEST_F(OperatorChecksTest, AVariableModifiedAndUsedOnTheOtherSideDependsOnOrder) {
  check({
      {"x = x++;", {564}, "564 variable x depends on order of evaluation"},
      {"a[x] = x++;", {564}, "564 variable x depends on order of evaluation"},
      {"*p++ = *p;", {564}, "564 variable p depends on order of evaluation"},
      {"x = (x = 1) + (y = 2);", {564}, "564 variable x depends on order of evaluation"},
      {"f(x, x++);", {564}, "564 variable x depends on order of evaluation"},
      {"f(y++, f(y));", {564}, "564 variable y depends on order of evaluation"},
      {"f(v, v);", {564}, "564 variable v depends on order of evaluation"},
      {"x = x + 1;", {564}, ""},
      {"x = y++;", {564}, ""},
      {"f(x, y++, x);", {564}, ""},
      {"f(x, x);", {564}, ""},
      {"f(&x, x++);", {564}, ""},
  });
}

// In "y & 4 == 0" the equality binds tighter, so the Boolean 4 == 0 becomes an operand of '&';
// with (y & 4) in parentheses the case is silent. The loops turn on 506 together with 716 or 717
// and expect just the loop's own message, so while(1) and while(0) must not be reported as
// constant Booleans as well. Two tested assignments in one statement give two messages.
TEST_F(OperatorChecksTest, BooleanConfusion) {
  check({
      {"if (x = y) g();", {720}, "720 Boolean test of assignment"},
      {"x = !(y = 1) && (x = 2);", {720}, "720 Boolean test of assignment\n720 Boolean test of assignment"},
      {"if ((x = y) != 0) g();", {720}, ""},
      {"if (0) g();", {506}, "506 Constant value Boolean"},
      {"x = y && 1;", {506}, "506 Constant value Boolean"},
      {"if (!0) g();", {506}, "506 Constant value Boolean"},
      {"while (1) break;", {506, 716}, "716 while(1) ... "},
      {"do g(); while (0);", {506, 717}, "717 do ... while(0);"},
      {"x = 1 ? y : 2;", {506}, ""},
      {"if (s) g();", {53}, "53 Expected a scalar"},
      {"x = (y < x) < 2;", {503}, "503 Boolean argument to relational"},
      {"x = (y == x) == 1;", {731}, "731 Boolean argument to equal/not equal"},
      {"x = y & 4 == 0;", {514}, "514 Unusual use of a Boolean"},
      {"x = (y & 4) == 0;", {503, 514, 731}, ""},
      {"bo++;", {514}, "514 Unusual use of a Boolean"},
  });
}

// Range decides most cases. uc holds 0 to 255, so neither 300 nor -1 can match, but u == -1 is
// accepted since -1 converts to the largest unsigned value. The one-bit s.b is 0 or 1 and hence
// below 2 at all times. (y & 7) cannot be negative although y is signed. "u <= 0" can still be
// true, for zero, and gets 775 in place of 568.
TEST_F(OperatorChecksTest, Comparisons) {
  check({
      {"if (u < 0) g();", {568}, "568 non-negative quantity is never less than zero"},
      {"if (0 > u) g();", {568}, "568 non-negative quantity is never less than zero"},
      {"if (u >= 0) g();", {568}, "568 non-negative quantity is never less than zero"},
      {"if ((y & 7) < 0) g();", {568}, "568 non-negative quantity is never less than zero"},
      {"if (u <= 0) g();", {568, 775}, "775 non-negative quantity cannot be less than zero"},
      {"if (x < 0 || u == 0 || u > 0) g();", {568, 775}, ""},
      {"if (uc == 300) g();", {650}, "650 Constant out of range for operator '=='"},
      {"if (uc == -1) g();", {650}, "650 Constant out of range for operator '=='"},
      {"if (s.b < 2) g();", {650}, "650 Constant out of range for operator '<'"},
      {"if (bo == 2) g();", {650}, "650 Constant out of range for operator '=='"},
      {"if (uc == 255 || u == -1 || x == 300) g();", {650}, ""},
      {"if (d == 1.0) g();", {777}, "777 Testing float's for equality"},
      {"if (d < 1.0) g();", {777}, ""},
      {"if (cp == \"ab\") g();", {779}, "779 String constant in comparison operator '=='"},
      {"if (s == t) g();", {81}, "81 struct/union not permitted in equality comparison"},
      {"if (p == dp) g();", {62}, "62 Incompatible types (ptrs to basic) for operator '=='"},
      {"if (p > x) g();", {62}, "62 Incompatible types (basic) for operator '>'"},
      {"if (p == 0 || p == vp || p != a) g();", {62}, ""},
  });
}

// Where two numbers are on and one is expected, the case also fixes which of them wins: e1 | e2
// gives 655 and not the type error 57. Message 931 needs a call on both sides. A left operand of
// the comma is accepted if it has an effect, as y++, or is cast to void. The last check takes the
// addition of e1 and 1, silent under 641 before, and expects 641 once -fie is given.
TEST_F(OperatorChecksTest, OperandTypesOfArithmeticAndBitwiseOperators) {
  check({
      {"x = p - dp;", {83}, "83 incompatible pointer types with subtraction"},
      {"x = p - a;", {83}, ""},
      {"x = s.m + s;", {56}, "56 Bad type"},
      {"x = p + p;", {56}, "56 Bad type"},
      {"p = p + d;", {56}, "56 Bad type"},
      {"x = d & 1;", {57}, "57 Bad type"},
      {"x = d % 2;", {79}, "79 bad type for % operator"},
      {"x = e1 | e2;", {655, 57}, "655 bit-wise operation uses (compatible) enum's"},
      {"x = e1 + e2;", {656, 56}, "656 Arithmetic operation uses (compatible) enum's"},
      {"x = e1 + 1 + (e2 & 1);", {655, 656, 56, 57, 641}, ""},
      {"x = f(1) + f(2);", {931}, "931 Both sides have side effects"},
      {"x = f(1) + y;", {931}, ""},
      {"x = (y, 2);", {505}, "505 Redundant left argument to comma"},
      {"x = (y++, 2) + ((void)y, 3);", {505}, ""},
  });
  // Without the integer model of enumerations an enum meets an int.
  check({{"x = e1 + 1;", {641}, "641 Converting enum to int"}}, {"-fie"});
}

// The limit for 572 is the width of the promoted left operand: uc <<= 8 is accepted because uc
// becomes a 32-bit int, while 32 and 40 are too much. 504 looks at how an operand is written,
// since '+' binds tighter than '<<': "u << y + 1" is reported and the same sum in parentheses is
// not. A constant left operand, as in 1 << y, does not raise 701. Under -sl8 the long shifts give
// 703 and 704 although 701 and 702 are on too.
TEST_F(OperatorChecksTest, Shifts) {
  check({
      {"x = y << 40;", {572}, "572 Excessive shift value"},
      {"u >>= 32;", {572}, "572 Excessive shift value"},
      {"uc <<= 8; x = uc << 31;", {572}, ""},
      {"x = y << -1;", {504}, "504 Unusual shift operation (negative shift value)"},
      {"x = u << y + 1;", {504}, "504 Unusual shift operation (unusually formed right argument)"},
      {"x = u << ~y;", {504}, "504 Unusual shift operation (unusually formed right argument)"},
      {"x = u + 1 << 2;", {504}, "504 Unusual shift operation (unusually formed left argument)"},
      {"x = (u + 1) << (y + 1) >> 31;", {504, 572}, ""},
      {"x = u << y << 3;", {504}, ""},
      {"x = y << 2;", {701}, "701 Shift left of signed quantity (int)"},
      {"x = y >> 2;", {702}, "702 Shift right of signed quantity (int)"},
      {"x = 1 << y | u << 2;", {701, 703}, ""},
  });
  // A long wider than int has messages of its own.
  check({{"l = l << 2;", {701, 703}, "703 Shift left of signed quantity (long)"},
         {"l = l >> 2;", {702, 704}, "704 Shift right of signed quantity (long)"}},
        {"-sl8"});
}

// 54 is about integer zero, so 0.0 passes. 0x7ffffffe + 1 still fits in an int and 0x7fffffff + 1
// does not. Unsigned 0u - 1 is accepted, but 0xffffffffu * 2 is reported. A zero computed from
// nonzero operands, 2 - 2, gives 778; a zero operand, 0 * 5, gives 941. For 653 the quotient must
// be inexact and go straight to a double: 4 / 2 leaves no remainder, and 5 / 2 * 2 is multiplied
// as an integer first.
TEST_F(OperatorChecksTest, ConstantFoldingAndDivision) {
  check({
      {"x = y / 0;", {54}, "54 Division by 0"},
      {"y %= 0;", {54}, "54 Division by 0"},
      {"x = y / 1 + (int)(d / 0.0);", {54}, ""},
      {"x = 0x7fffffff + 1;", {648}, "648 Overflow in computing constant for operation: '+'"},
      {"x = 0xffffffffu * 2;", {648}, "648 Overflow in computing constant for operation: '*'"},
      {"x = -(-0x7fffffff - 1);", {648}, "648 Overflow in computing constant for operation: '-'"},
      {"x = 1 << 31;", {648}, "648 Overflow in computing constant for operation: '<<'"},
      {"u = 0u - 1; u = 1u << 31; x = 0x7ffffffe + 1;", {648}, ""},
      {"x = -8 >> 1;", {649}, "649 Sign fill during constant shift"},
      {"x = 8 >> 1;", {649}, ""},
      {"x = 2 - 2;", {778, 941}, "778 Constant expression evaluates to 0 in operation '-'"},
      {"x = 0 * 5;", {778, 941}, "941 Result 0 due to operand(s) equaling 0 in operation '*'"},
      {"x = 1 / 2 + (y - y);", {778, 941}, ""},
      {"d = (double)(1 / 2);", {653}, "653 Possible loss of fraction"},
      {"d = 1 / 2;", {653}, "653 Possible loss of fraction"},
      {"d = d + 5 / 2;", {653}, "653 Possible loss of fraction"},
      {"d = (double)(4 / 2) + 5 / 2 * 2;", {653}, ""},
  });
}

// The operand is judged after promotion: -uc is accepted because uc has become an int, whereas -u
// stays unsigned. Each group ends with statements that must be silent with all its messages on,
// such as &s.m beside the bit-field &s.b and &a[1] beside the whole array &a.
TEST_F(OperatorChecksTest, UnaryOperators) {
  check({
      {"x = -u;", {501}, "501 Expected signed type"},
      {"x = -y + -uc;", {501}, ""},
      {"x = ~y;", {502}, "502 Expected unsigned type"},
      {"x = ~u;", {502}, ""},
      {"x = ~d;", {51}, "51 Expected integral type"},
      {"vp = &a;", {545}, "545 Suspicious use of &"},
      {"vp = &f;", {546}, "546 Suspicious use of &"},
      {"vp = &r;", {74}, "74 Address of register"},
      {"vp = &s.b;", {77}, "77 Address of bit-field cannot be taken."},
      {"vp = &(x + 1);", {50}, "50 Attempted to take the address of a non-lvalue"},
      {"vp = &x + (&a[1] - &*p) + (&s.m - &\"ab\"[0]);", {50, 74, 77, 545, 546}, ""},
      {"(x + 1)++;", {52}, "52 Expected an lvalue"},
      {"cx++;", {111}, "111 Assignment to const object"},
      {"--s;", {53}, "53 Expected a scalar"},
      {"x++; --p[1]; (*p)++;", {52, 111, 53}, ""},
      {"f(1) = 2;", {63}, "63 Expected an lvalue"},
      {"x = 5; *p = 1; s.m = 2; a[1] = 3;", {63}, ""},
  });
}

TEST_F(OperatorChecksTest, CastsAndSizeof) {
  check({
      {"(void)g();", {792}, "792 void cast of void expression"},
      {"(void)f(1);", {792}, ""},
      {"x = (short)p;", {643}, "643 Loss of precision in pointer cast"},
      {"l = (long)p;", {643}, ""},
      {"dp = (double *)p;", {740}, "740 Unusual pointer cast (incompatible indirect types)"},
      {"cp = (char *)p; vp = (void *)p; p = (int *)vp; p = (int *)(unsigned *)p;", {740}, ""},
      {"typedef void (* __stdcall SP)(void); SP sp = (SP)&g; (void)sp;", {741},
       "741 Unusual pointer cast (function qualification)"},
      {"typedef void (*GP)(void); GP gp = (GP)&g; (void)gp;", {741}, ""},
      {"x = sizeof(g);", {139}, "139 Can't take sizeof function"},
      {"x = sizeof(struct Undefined);", {84}, "84 sizeof object is zero or object is undefined"},
      {"struct Empty {} e; x = sizeof e;", {84}, "84 sizeof object is zero or object is undefined"},
      {"x = sizeof(s) + sizeof p + sizeof(int[x]);", {84, 139}, ""},
  });
}

TEST_F(OperatorChecksTest, CppCastsToReferencesAndReferenceResultsAsLvalues) {
  write("m.cpp",
        "int x;\n"
        "int& r() { return x; }\n"
        "void h() {\n"
        "  r() = 1; r()++; (x ? x : x) = 2;\n"
        "  int y = (int&)x + (int)x;\n"
        "}\n");
  run({"m.cpp"}, {"+e1920", "+e63", "+e52"});
  EXPECT_EQ(messages, "1920@5 Casting to a reference\n");
}

}  // namespace
