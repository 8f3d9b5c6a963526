// The #if evaluator: values and types over the configured sizes, every
// operator, short-circuit, and the messages for bad expressions.
#include <string>

#include "pp_expr.h"
#include "pp_fixture.h"

namespace pp_test {
namespace {

class PpExpr : public PpFixture {
 protected:
  // Clears the numbers first, so each check sees only the messages of its own expression. Without
  // a second argument the default widths apply, where int and long have 32 bits.
  PpEvalResult eval(std::string_view text, const PpIntWidths& w = PpIntWidths{}) {
    shown.numbers.clear();
    return evaluate_pp_expression(text, w, messages);
  }
};

struct Case {
  const char* text;
  // Compared as a signed 64-bit value, so an unsigned 32-bit result such as ~0u is 4294967295 here
  // and not -1.
  long long value;
  bool is_unsigned;
};

TEST_F(PpExpr, ValuesAndTypesWith32BitIntAndLong) {
  // The mixed cases fix the precedence: 6 & 3 | 8 ^ 1 is 2 | 9 = 11, and 3 >= 4 == 0 is (3 >= 4)
  // == 0, so 1. The 1 / 0 cases show that an operand that is not needed gives no message. In
  // '\377' the byte 255 reads as -1, and 'ab' is 0x61 * 256 + 0x62.
  const Case cases[] = {
      {"1 + 2 * 3", 7, false},
      {"(1 + 2) * 3", 9, false},
      {"10 / 3 * 3 + 10 % 3", 10, false},
      {"-7 / 2", -3, false},
      {"-7 % 2", -1, false},
      {"1 << 4 >> 2", 4, false},
      {"-16 >> 2", -4, false},
      {"~0", -1, false},
      {"~0u", 0xFFFFFFFF, true},
      {"-1 < 0u", 0, false},          // -1 converts to unsigned
      {"-1 < 0", 1, false},
      {"0xFFFFFFFF", 0xFFFFFFFF, true},  // hex: unsigned int
      {"4294967295", 4294967295LL, false},  // decimal: long long
      {"2147483647 + 1", -2147483648LL, false},  // int arithmetic wraps at 32 bits
      {"0x7fffffffL + 1", -2147483648LL, false},  // long is 32 bits too
      {"0x7fffffffLL + 1", 2147483648LL, false},
      {"1 ? 2 : 3", 2, false},
      {"0 ? 2 : 3", 3, false},
      {"0 ? 1 : -1u", 0xFFFFFFFF, true},  // the arms are converted together
      {"1 || 1 / 0", 1, false},
      {"0 && 1 / 0", 0, false},
      {"0 ? 1 / 0 : 5", 5, false},
      {"3 == 3 && 4 != 5 && 2 <= 2 && 3 >= 4 == 0", 1, false},
      {"6 & 3 | 8 ^ 1", 11, false},
      {"!0 + !5", 1, false},
      {"'a'", 97, false},
      {"'\\n' + '\\x41' + '\\101'", 10 + 65 + 65, false},
      {"'\\377'", -1, false},           // plain char is signed
      {"'ab'", 0x6162, false},
      {"017 + 0x10 + 0b11", 15 + 16 + 3, false},
      {"undefined_name + 1", 1, false},
      {"(1, 2)", 2, false},
      {"- - 3", 3, false},
      {"-0x80000000 < 0", 0, false},    // unsigned int negated stays unsigned
  };
  for (const Case& c : cases) {
    PpEvalResult r = eval(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.value.as_signed(), c.value) << c.text;
    EXPECT_EQ(r.value.is_unsigned, c.is_unsigned) << c.text;
    EXPECT_TRUE(shown.numbers.empty()) << c.text;
  }
}

TEST_F(PpExpr, SizesComeFromTheOptions) {
  settings.sizes[static_cast<int>(Size::i)] = 2;  // a 16-bit int
  settings.sizes[static_cast<int>(Size::l)] = 4;
  PpIntWidths w = pp_int_widths(settings, false);
  EXPECT_EQ(w.int_bits, 16);
  EXPECT_EQ(eval("32768 + 0", w).value.as_signed(), 32768);  // 32768 does not fit int: long
  EXPECT_EQ(eval("0x7fff + 1", w).value.as_signed(), -32768);
  EXPECT_EQ(eval("0xFFFF", w).value.is_unsigned, true);
  // A hex constant may become unsigned int, so 0xFFFF is one here and -1 converts to 65535, which
  // is not below 65535. The decimal 65535 goes to long, where -1 stays negative.
  EXPECT_EQ(eval("-1 < 0xFFFF", w).value.as_signed(), 0);
  EXPECT_EQ(eval("-1 < 65535", w).value.as_signed(), 1);  // 65535 is a long
  // With fcu plain char is unsigned. The widths are computed again in the call because w was taken
  // before the flag changed.
  settings.flags[static_cast<int>(Flag::fcu)] = 1;
  EXPECT_EQ(eval("'\\377'", pp_int_widths(settings, false)).value.as_signed(), 255);
  PpIntWidths cpp = pp_int_widths(settings, true);
  EXPECT_EQ(eval("true + true", cpp).value.as_signed(), 2);
  // w still describes a C module, where true is an undefined name and counts as 0.
  EXPECT_EQ(eval("true", w).value.as_signed(), 0);  // a C module: just a name
}

TEST_F(PpExpr, BadExpressionsAreMessagesAndZero) {
  struct Bad {
    const char* text;
    int message;
  };
  const Bad cases[] = {
      {"1 / 0", 54},       {"5 % (2 - 2)", 54}, {"", 26},          {"1 +", 26},
      {"(1 + 2", 10},      {"1 2", 10},         {"1 ? 2", 10},     {"1.5", 25},
      {"08", 25},          {"1x", 25},          {"\"s\"", 26},     {"99999999999999999999", 25},
  };
  for (const Bad& c : cases) {
    PpEvalResult r = eval(c.text);
    // Exactly one message is expected, so an error must not bring further ones. ASSERT also guards
    // the access to element 0 below.
    ASSERT_EQ(shown.numbers.size(), 1u) << c.text;
    EXPECT_EQ(shown.numbers[0], c.message) << c.text;
    // For a division by zero only the message and the value 0 are checked, not ok.
    if (c.message != 54) EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.value.bits, 0u) << c.text;
  }
}

TEST_F(PpExpr, DeepNestingEndsWithAMessageNotACrash) {
  // Parentheses and unary operators are tried separately, since both nest without limit in the
  // grammar. Each must end in a single 793.
  std::string deep(10000, '(');
  deep += "1";
  deep += std::string(10000, ')');
  PpEvalResult r = eval(deep);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(shown.numbers.size(), 1u);
  EXPECT_EQ(shown.numbers[0], 793);
  std::string unary;
  for (int i = 0; i < 10000; ++i) unary += "- ";
  unary += "1";
  eval(unary);
  EXPECT_EQ(shown.numbers, std::vector<int>{793});
  // 200 levels must still work, so the nesting limit has to lie above that and below 10000.
  std::string fine(200, '(');
  fine += "7";
  fine += std::string(200, ')');
  EXPECT_EQ(eval(fine).value.as_signed(), 7);
}

}  // namespace
}  // namespace pp_test
