// The tokenizer: operators, identifiers, literals with their escapes,
// numeric constants and their typing, comments and lint comments.
#include <cstring>

#include "lexer_fixture.h"

using namespace lexer_test;

namespace {

struct TokenCase {
  const char* source;
  bool cpp;
  const char* words;
};

class LexerTokens : public LexerFixture, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(LexerTokens, SplitsIntoTokens) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(words(c.source, c.cpp), c.words) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LexerTokens,
    ::testing::Values(
        TokenCase{"a+=b<<=c>>d", false, "id:a asg:+= id:b asg:<<= id:c op:>> id:d"},
        TokenCase{"x->y ... .5 a.b", false, "id:x p:-> id:y p:... num:.5 id:a p:. id:b"},
        TokenCase{"a&&b||c!=d==e<=f>=g", false,
                  "id:a op:&& id:b op:|| id:c op:!= id:d op:== id:e op:<= id:f op:>= id:g"},
        TokenCase{"i++ --j ~k !l %m ^n", false,
                  "id:i p:++ p:-- id:j p:~ id:k p:! id:l op:% id:m op:^ id:n"},
        // '::' is one token in both languages; '->*' and '.*' only in C++.
        TokenCase{"a::b p->*q o.*r", false,
                  "id:a p::: id:b id:p p:-> op:* id:q id:o p:. op:* id:r"},
        TokenCase{"a::b p->*q o.*r", true, "id:a p::: id:b id:p p:->* id:q id:o p:.* id:r"},
        // Trigraphs outside literals stand for their characters.
        TokenCase{"a??(1??) ??< ??> x??!y ??-z", false,
                  "id:a p:[ num:1 p:] p:{ p:} id:x op:| id:y p:~ id:z"},
        TokenCase{"a|??!b", false, "id:a op:|| id:b"},
        // A line splice joins an identifier across lines; ??/ splices too.
        TokenCase{"ab\\\ncd ef\\\r\ngh x??/\ny", false, "id:abcd id:efgh id:x id:y"},
        TokenCase{"( ) [ ] { } , ; ? :", false, "p:( p:) p:[ p:] p:{ p:} p:, p:; p:? p::"},
        TokenCase{"L'a' L\"w\" Lx 'b' \"s\"", false,
                  "wchr:L'a' wstr:L\"w\" id:Lx chr:'b' str:\"s\""}));

TEST_F(LexerTokens, QuestionPairsThatAreNoTrigraph) {
  EXPECT_EQ(words("a ??z b ?:>"), "id:a p:? p:? id:z id:b p:? p::>");
  ASSERT_EQ(log.numbers(), std::vector<int>{27});
  EXPECT_EQ(log.shown[0].second, "Illegal character (0x3f)");
}

TEST_F(LexerTokens, IllegalCharactersQuietWhileSkipping) {
  Lexer& lx = start("@ x");
  lx.quiet_illegal = true;
  EXPECT_EQ(lx.next_token().text, "x");
  EXPECT_TRUE(log.shown.empty());
}

// Identifiers keep 79 characters; two that differ only after that are equal.
TEST_F(LexerTokens, LongIdentifiersAreCutAt79) {
  std::string a(100, 'a'), b(100, 'a');
  b[89] = 'b';
  Lexer& lx = start(a + " " + b + " z");
  std::string first(lx.next_token().text);
  std::string second(lx.next_token().text);
  EXPECT_EQ(first.size(), 79u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(lx.next_token().text, "z");
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerTokens, WhiteSpaceMarks) {
  Lexer& lx = start("a b\nc/**/d");
  EXPECT_EQ(lx.next_token().white, 0);
  EXPECT_EQ(lx.next_token().white, kWsBlank);
  EXPECT_EQ(lx.next_token().white, kWsNewline);
  Token& d = lx.next_token();
  EXPECT_EQ(d.text, "d");
  EXPECT_EQ(d.white, kWsComment);
}

// ------------------------------------------------------------------ literals

struct LiteralCase {
  const char* source;
  const char* value;      // the bytes after escapes
  std::size_t value_size;
  std::vector<int> messages;
};

class LexerLiterals : public LexerFixture, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(LexerLiterals, DecodesEscapes) {
  const LiteralCase& c = GetParam();
  Lexer& lx = start(c.source);
  Token& t = lx.next_token();
  EXPECT_TRUE(t.kind == TokKind::String || t.kind == TokKind::Char) << c.source;
  EXPECT_EQ(std::string(t.value), std::string(c.value, c.value_size)) << c.source;
  EXPECT_EQ(log.numbers(), c.messages) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LexerLiterals,
    ::testing::Values(
        LiteralCase{R"("\a\b\f\n\r\t\v")", "\a\b\f\n\r\t\v", 7, {}},
        LiteralCase{R"("\\\'\"\?")", "\\'\"?", 4, {}},
        LiteralCase{R"("\101\0\7a")", "A\0\7a", 4, {}},
        LiteralCase{R"("\x41\x0412")", "AA2", 3, {}},  // at most three hex digits
        LiteralCase{R"("\xg")", "xg", 2, {606}},
        LiteralCase{R"("\q")", "q", 1, {606}},
        LiteralCase{R"("\777")", "\xff", 1, {541}},
        LiteralCase{R"("\x1ff")", "\xff", 1, {541}},
        LiteralCase{"\"ab\\\ncd\"", "abcd", 4, {}},          // continued on the next line
        LiteralCase{"\"open\nx", "open", 4, {2}},            // newline before the quote
        LiteralCase{"'x", "x", 1, {2}},                      // end of input before the quote
        LiteralCase{"\"a??=b\"", "a#b", 3, {739}}));         // ftg is on by default

TEST_F(LexerLiterals, TrigraphInLiteralStaysWithoutFtg) {
  settings.flags[static_cast<int>(Flag::ftg)] = 0;
  Lexer& lx = start("\"??=\" ??=");
  Token& s = lx.next_token();
  EXPECT_EQ(s.value, "??=");
  EXPECT_EQ(lx.next_token().kind, TokKind::Hash);  // outside a literal it is '#'
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerLiterals, CharacterConstantValue) {
  Lexer& lx = start("'A' '\\n' L'\\x100'");
  EXPECT_EQ(lx.next_token().int_value, 0x41u);
  EXPECT_EQ(lx.next_token().int_value, 10u);
  Token& w = lx.next_token();
  EXPECT_EQ(w.kind, TokKind::WideChar);
  EXPECT_EQ(w.int_value, 0x100u);  // fits in a two-byte wchar_t: no 541
  EXPECT_TRUE(log.shown.empty());
}

// --------------------------------------------------------------- constants

struct NumberCase {
  const char* source;
  NumType type;
  unsigned long long value;
  std::vector<int> messages;
};

class LexerNumbers : public LexerFixture, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(LexerNumbers, TypesConstants) {
  const NumberCase& c = GetParam();
  Lexer& lx = start(c.source);
  Token& t = lx.next_token();
  ASSERT_EQ(t.kind, TokKind::Number) << c.source;
  EXPECT_EQ(t.text, c.source);
  EXPECT_EQ(static_cast<int>(t.num_type), static_cast<int>(c.type)) << c.source;
  EXPECT_EQ(t.int_value, c.value) << c.source;
  EXPECT_EQ(log.numbers(), c.messages) << c.source;
  EXPECT_EQ(lx.next_token().kind, TokKind::End) << c.source;
}

// Sizes are those of a 32-bit target: int and long of 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerNumbers,
    ::testing::Values(
        NumberCase{"0", NumType::Int, 0, {}},
        NumberCase{"2147483647", NumType::Int, 2147483647u, {}},
        NumberCase{"2147483648", NumType::UnsignedLong, 2147483648u, {}},  // fis off
        NumberCase{"0x7fffFFFF", NumType::Int, 0x7fffffffu, {}},
        NumberCase{"0XFFFFFFFF", NumType::UnsignedLong, 0xffffffffu, {}},
        NumberCase{"0777", NumType::Int, 0777u, {}},
        NumberCase{"10u", NumType::Unsigned, 10, {}},
        NumberCase{"10UL", NumType::UnsignedLong, 10, {}},
        NumberCase{"10lu", NumType::UnsignedLong, 10, {620}},
        NumberCase{"10L", NumType::Long, 10, {}},
        NumberCase{"10l", NumType::Long, 10, {620}},
        NumberCase{"5LL", NumType::LongLong, 5, {799}},  // fll off
        NumberCase{"5ULL", NumType::UnsignedLongLong, 5, {799}},
        NumberCase{"1.5", NumType::Double, 0, {}},
        NumberCase{"1e10", NumType::Double, 0, {}},
        NumberCase{"2.5e-3f", NumType::Float, 0, {}},
        NumberCase{"1.0L", NumType::LongDouble, 0, {}},
        NumberCase{"1.0l", NumType::LongDouble, 0, {620}}));

TEST_F(LexerNumbers, FlagsChangeTyping) {
  settings.flags[static_cast<int>(Flag::fll)] = 1;
  settings.flags[static_cast<int>(Flag::fis)] = 1;
  settings.flags[static_cast<int>(Flag::fbc)] = 1;
  Lexer& lx = start("5LL 2147483648 0b1011 1.25e2");
  EXPECT_EQ(lx.next_token().num_type, NumType::LongLong);
  EXPECT_EQ(lx.next_token().num_type, NumType::Long);  // fis: stays signed
  Token& b = lx.next_token();
  EXPECT_EQ(b.int_value, 11u);
  EXPECT_EQ(b.text, "0b1011");
  EXPECT_DOUBLE_EQ(lx.next_token().float_value, 125.0);
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerNumbers, BinaryConstantsNeedFbc) {
  EXPECT_EQ(words("0b101"), "num:0b101");  // read on as one constant
  Lexer& lx = start("0b101");
  EXPECT_EQ(lx.next_token().int_value, 0u);
}

// ----------------------------------------------------------------- comments

struct CommentCase {
  const char* source;
  bool cpp;
  bool nested;           // flag fnc
  const char* words;
  std::vector<int> messages;
};

class LexerComments : public LexerFixture, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(LexerComments, SkipsComments) {
  const CommentCase& c = GetParam();
  settings.flags[static_cast<int>(Flag::fnc)] = c.nested ? 1 : 0;
  EXPECT_EQ(words(c.source, c.cpp), c.words) << c.source;
  EXPECT_EQ(log.numbers(), c.messages) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LexerComments,
    ::testing::Values(
        CommentCase{"a /* x\n y */ b", false, false, "id:a id:b", {}},
        CommentCase{"a /* x /* y */ b */ c", false, false,
                    "id:a id:b op:* op:/ id:c", {602}},
        CommentCase{"a /* x /* y */ b */ c", false, true, "id:a id:c", {}},
        CommentCase{"a /***/ b /* **/ c", false, false, "id:a id:b id:c", {}},
        CommentCase{"a // x */ y\nb", false, false, "id:a id:b", {950}},
        CommentCase{"a // x\nb /* y */ c", true, false, "id:a id:b id:c", {1904}},
        CommentCase{"a /* open", false, false, "id:a", {1}},
        CommentCase{"a // line \\\n continued\nb", true, false, "id:a id:b", {}}));

TEST_F(LexerComments, UnclosedCommentNamesWhereItBegan) {
  words("x\n\n  /* never\nclosed\n");
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].first, 1);
  EXPECT_NE(log.shown[0].second.find("t.c line 3"), std::string::npos) << log.shown[0].second;
}

TEST_F(LexerComments, LintCommentProcessesOptions) {
  ASSERT_FALSE(messages.main.test(123));
  EXPECT_EQ(words("a /*lint -e123 +fnc */ b"), "id:a id:b");
  EXPECT_TRUE(messages.main.test(123));
  EXPECT_TRUE(settings.on(Flag::fnc));
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerComments, LintCommentStopsAtFirstNonOption) {
  words("/*lint -e123 stop -e124 */ //lint -e125\n");
  EXPECT_TRUE(messages.main.test(123));
  EXPECT_FALSE(messages.main.test(124));
  EXPECT_TRUE(messages.main.test(125));
}

// -restore inside a module waits for the token after the one with which
// it was read.
TEST_F(LexerComments, RestoreTakesEffectAtTheNextToken) {
  messages.module_active = true;
  Lexer& lx = start("/*lint -save -e123 */ a /*lint -restore */ b c");
  EXPECT_EQ(lx.next_token().text, "a");
  EXPECT_TRUE(messages.main.test(123));
  EXPECT_EQ(lx.next_token().text, "b");
  EXPECT_TRUE(messages.main.test(123));
  EXPECT_EQ(lx.next_token().text, "c");
  EXPECT_FALSE(messages.main.test(123));
}

TEST_F(LexerComments, LintWithoutWhiteSpaceIsAnOrdinaryComment) {
  words("/*lint-e123*/ /* lint -e124 */ /*linted -e126 */ x");
  EXPECT_FALSE(messages.main.test(123));
  EXPECT_FALSE(messages.main.test(124));
  EXPECT_FALSE(messages.main.test(126));
}

// An option in a lint comment changes the character classes at once.
TEST_F(LexerComments, LintCommentChangesCharacterClasses) {
  EXPECT_EQ(words("a$b /*lint -$ */ a$b"), "id:a id:b id:a$b");
  EXPECT_EQ(log.numbers(), std::vector<int>{27});
}

struct KeywordCase {
  const char* source;
  bool argsused, nostrict, unreachable, library;
  int vararg_count;
};

class LexerKeywords : public LexerFixture, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(LexerKeywords, TraditionalCommentKeywords) {
  const KeywordCase& c = GetParam();
  EXPECT_EQ(words(std::string(c.source) + " x"), "id:x") << c.source;
  EXPECT_EQ(lexer->argsused_mark, c.argsused) << c.source;
  EXPECT_EQ(lexer->nostrict_mark, c.nostrict) << c.source;
  EXPECT_EQ(settings.unreachable, c.unreachable) << c.source;
  EXPECT_EQ(settings.on(Flag::flb), c.library) << c.source;
  EXPECT_EQ(settings.vararg_count, c.vararg_count) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LexerKeywords,
    ::testing::Values(KeywordCase{"/* NOTREACHED */", false, false, true, false, -1},
                      KeywordCase{"/* notreached */", false, false, false, false, -1},
                      KeywordCase{"/*ARGSUSED*/", true, false, false, false, -1},
                      KeywordCase{"/* NOSTRICT */", false, true, false, false, -1},
                      KeywordCase{"/* LINTLIBRARY */", false, false, false, true, -1},
                      KeywordCase{"/* VARARGS2 */", false, false, false, false, 2},
                      KeywordCase{"/* NOTREACHEDX */", false, false, false, false, -1}));

TEST_F(LexerKeywords, LintedSuppressesEveryMessageOfItsLine) {
  Lexer& lx = start("/* LINTED */ @ x\nint b;\n@\n");
  lx.next_token();
  EXPECT_FALSE(messages.enabled(40));
  EXPECT_FALSE(messages.enabled(1001));
  while (lx.next_token().kind != TokKind::End) {
  }
  EXPECT_EQ(log.numbers(), std::vector<int>{27});  // the @ of line 3 only
  EXPECT_EQ(log.shown.size(), 1u);
}

}  // namespace
