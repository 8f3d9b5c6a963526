// The directive table, the reserved-word table and the compiler emulation
// table.
#include <algorithm>
#include <set>
#include <string>

#include "pp_fixture.h"
#include "pp_tables.h"

namespace pp_test {
namespace {

TEST(PpDirectives, BaseWordsOptionalWordsAndRemoval) {
  DirectiveTable t;
  EXPECT_EQ(t.size(), 14u);
  EXPECT_EQ(t.find("define"), Directive::Define);
  EXPECT_EQ(t.find("undef"), Directive::Undef);
  EXPECT_EQ(t.find("assert"), Directive::Assert);
  EXPECT_EQ(t.find("import"), Directive::None);
  EXPECT_EQ(t.find("foo"), Directive::None);
  EXPECT_EQ(t.find("Define"), Directive::None);
  t.enable("import");
  t.enable("c_include");
  t.enable("asm");
  t.enable("dictionary");
  t.enable("foo");
  t.enable("define");  // a standard word keeps its meaning
  EXPECT_EQ(t.find("import"), Directive::Import);
  EXPECT_EQ(t.find("c_include"), Directive::CInclude);
  EXPECT_EQ(t.find("asm"), Directive::Asm);
  EXPECT_EQ(t.find("dictionary"), Directive::Dictionary);
  // A word that is enabled without a meaning of its own becomes Ignored. That differs from None,
  // the answer for a word the table does not hold.
  EXPECT_EQ(t.find("foo"), Directive::Ignored);
  EXPECT_EQ(t.find("define"), Directive::Define);
  // The 14 base words grew by five: import, c_include, asm, dictionary and foo. Enabling define
  // again added no entry, so 14 + 5 = 19; a duplicate would show up here as 20.
  EXPECT_EQ(t.size(), 19u);
  // Every word is still found after the insertions (the order holds).
  for (const char* w : {"assert", "asm", "c_include", "define", "dictionary", "elif", "else",
                        "endif", "error", "foo", "if", "ifdef", "ifndef", "import", "include",
                        "line", "pragma", "unassert", "undef"})
    EXPECT_NE(t.find(w), Directive::None) << w;
  t.disable("foo");
  t.disable("import");
  EXPECT_EQ(t.find("foo"), Directive::None);
  EXPECT_EQ(t.find("import"), Directive::None);
  EXPECT_EQ(t.find("c_include"), Directive::CInclude);
}

TEST(PpReservedWords, GroupsSingleWordsAndLanguage) {
  ReservedWordTable w;
  EXPECT_EQ(w.find("int"), kRwKeyword);
  EXPECT_EQ(w.find("_LINT_"), kRwLintMark);
  EXPECT_EQ(w.find("far"), kRwNone);
  EXPECT_EQ(w.find("class"), kRwNone);
  // The leading * names a whole compiler group, so this one call brings in far, _far and __try
  // together; a plain word, as in the calls further down, enters just itself.
  w.enter("*ms");
  // find returns a word code with flag bits or-ed in. Mask with kRwCodeMask before comparing the
  // code of a word that may carry kRwNonAnsi: far has the flag, _far does not.
  EXPECT_EQ(w.find("far") & kRwCodeMask, kRwModifier);
  EXPECT_TRUE(w.find("far") & kRwNonAnsi);
  EXPECT_FALSE(w.find("_far") & kRwNonAnsi);
  EXPECT_EQ(w.find("__try"), kRwTry);
  EXPECT_EQ(w.find("_cs"), kRwNone);  // group 4 is not Microsoft's
  w.enter("_to_semi");
  w.enter("_gobble");
  w.enter("_to_brackets");
  w.enter("my_word");                   // unknown to the list: ignored
  EXPECT_EQ(w.find("_to_semi"), kRwToSemi);
  EXPECT_EQ(w.find("_gobble"), kRwGobble);
  EXPECT_EQ(w.find("_to_brackets"), kRwToBrackets);
  EXPECT_EQ(w.find("my_word"), kRwIgnore);
  w.remove("far");
  // Removal works on far but leaves _LINT_ in place: the lookup below still finds the lint mark
  // after this call.
  w.remove("_LINT_");
  EXPECT_EQ(w.find("far"), kRwNone);
  EXPECT_EQ(w.find("_LINT_"), kRwLintMark);
  // The two arguments are C++ and fbo. class follows the first alone, while bool needs both, so
  // (true, false) and (false, true) each leave bool unknown. Going back to C also withdraws the
  // words, so one table can serve modules of both languages in turn.
  w.set_language(true, false);
  EXPECT_EQ(w.find("class"), kRwKeyword);
  EXPECT_EQ(w.find("bool"), kRwNone);  // only under fbo
  w.set_language(true, true);
  EXPECT_EQ(w.find("bool"), kRwBool);
  w.set_language(false, true);
  EXPECT_EQ(w.find("class"), kRwNone);
  EXPECT_EQ(w.find("bool"), kRwNone);
}

TEST(PpReservedWords, MasterListGroups) {
  std::set<int> groups;
  for (const MasterWord* m = master_words_begin(); m != master_words_end(); ++m)
    groups.insert(m->group);
  EXPECT_EQ(groups, (std::set<int>{0, 2, 4, 15, 17, 19, 20, 22, 23}));
  // Word and group are tested together in one entry, so the answer stays right even if a word is
  // listed under several groups.
  auto group_of = [](std::string_view word, int group) {
    for (const MasterWord* m = master_words_begin(); m != master_words_end(); ++m)
      if (word == m->word && m->group == group) return true;
    return false;
  };
  EXPECT_TRUE(group_of("asm", 4));
  EXPECT_TRUE(group_of("__self", 2));
  EXPECT_TRUE(group_of("pascal_", 15));
  EXPECT_TRUE(group_of("__nopad", 17));
  EXPECT_TRUE(group_of("globalvalue", 19));
  EXPECT_TRUE(group_of("pragma", 20));
  EXPECT_TRUE(group_of("__iob", 22));
  EXPECT_TRUE(group_of("_gobble", 23));
  EXPECT_TRUE(group_of("_ignore_init", 0));
}

std::set<std::string> names(const std::vector<PredefinedMacro>& v) {
  std::set<std::string> s;
  for (const auto& m : v) s.insert(m.name);
  return s;
}
std::string value(const std::vector<PredefinedMacro>& v, std::string_view name) {
  for (const auto& m : v)
    if (m.name == name) return m.builtin ? "<builtin " + std::to_string(m.builtin) + ">" : m.value;
  return "<none>";
}

TEST(PpCompilers, CodesMapToNumbers) {
  const std::pair<const char*, int> codes[] = {
      {"aztec", 5}, {"bc", 4},  {"c86", 6},   {"c86p", 9},  {"desm", 11}, {"dl", 8},
      {"ec", 12},   {"hc", 20}, {"ht", 10},   {"ibm32", 24}, {"ibmc2", 2}, {"icb", 21},
      {"lc", 3},    {"lc3", 3}, {"lc6", 17},  {"msc", 2},   {"msc6", 2},  {"mwc", 1},
      {"sc", 22},   {"tc", 4},  {"tc10", 4},  {"tc15", 4},  {"tsc", 18},  {"turbo", 4},
      {"wc", 14},   {"wh", 23}};
  // Several codes may share a number: msc, msc6 and ibmc2 give 2, and bc, tc and turbo give 4. lc6
  // has its own 17, apart from the 3 of lc and lc3. An unknown code gives -1, not 0.
  for (const auto& [code, number] : codes) EXPECT_EQ(compiler_number(code), number) << code;
  EXPECT_EQ(compiler_number("gcc"), -1);
}

TEST(PpCompilers, PredefinedMacrosByCompilerModelAndLanguage) {
  // The letter of the model ends up in macro names: 'L' gives M_I86LM and I8086L, 'D' gives
  // I8086D, 'P' gives I8086P.
  MemoryModel small{'S'}, compact{'D'}, medium{'P'}, large{'L'};
  EXPECT_EQ(names(compiler_macros(2, large, false, false)),
            (std::set<std::string>{"MSDOS", "M_I86", "LINT_ARGS", "M_I86LM", "_M_I86LM",
                                   "__TIMESTAMP__"}));
  // Here the third argument, strict ANSI, is on. It adds __STDC__ and NO_EXT_KEYS and takes
  // __TIMESTAMP__ away.
  EXPECT_EQ(names(compiler_macros(2, small, true, false)),
            (std::set<std::string>{"MSDOS", "M_I86", "LINT_ARGS", "M_I86SM", "_M_I86SM",
                                   "NO_EXT_KEYS", "__STDC__"}));
  EXPECT_EQ(value(compiler_macros(2, small, false, false), "__TIMESTAMP__"), "<builtin 249>");
  EXPECT_EQ(value(compiler_macros(4, medium, false, true), "__BCPLUSPLUS__"), "784");
  EXPECT_EQ(value(compiler_macros(4, medium, false, false), "__BCPLUSPLUS__"), "<none>");
  EXPECT_EQ(value(compiler_macros(4, medium, false, false), "__MEDIUM__"), "1");
  EXPECT_EQ(value(compiler_macros(4, small, false, false), "__TURBOC__"), "1040");
  auto lc = compiler_macros(3, compact, false, false);
  // Compiler 3 defines macros that do not apply as 0 rather than leaving them out. Compact means
  // far data, hence LPTR 1 and SPTR 0. Compiler 17 in contrast leaves CPM80 undefined.
  EXPECT_EQ(value(lc, "LPTR"), "1");
  EXPECT_EQ(value(lc, "SPTR"), "0");
  EXPECT_EQ(value(lc, "I8086D"), "1");
  EXPECT_EQ(value(lc, "CPM68"), "0");
  auto lc6 = compiler_macros(17, small, false, false);
  EXPECT_EQ(value(lc6, "NULL"), "((void *) 0)");
  EXPECT_EQ(value(lc6, "CPM80"), "<none>");
  EXPECT_EQ(value(lc6, "SPTR"), "1");
  EXPECT_EQ(value(compiler_macros(8, large, false, false), "I8086L"), "1");
  EXPECT_EQ(value(compiler_macros(8, medium, false, false), "I8086P"), "1");
  EXPECT_EQ(value(compiler_macros(9, compact, false, false), "_FLAGS_Af"), "1");
  // Medium has far code and near data, so only the code macro is defined.
  EXPECT_EQ(value(compiler_macros(12, medium, false, false), "__BIGCODE"), "1");
  EXPECT_EQ(value(compiler_macros(12, medium, false, false), "__BIGDATA"), "<none>");
  EXPECT_EQ(value(compiler_macros(5, small, false, false), "__FUNC__"), "<builtin 253>");
  EXPECT_EQ(value(compiler_macros(21, small, false, false), "_ARCHITECTURE_"), "386");
  EXPECT_EQ(value(compiler_macros(23, small, false, false), "@"), "_gobble");
  EXPECT_EQ(value(compiler_macros(24, small, false, false), "__IBMC__"), "200");
  EXPECT_EQ(value(compiler_macros(24, small, false, true), "__IBMCPP__"), "200");
  // In C++ __IBMC__ stays defined but drops to 0, and __IBMCPP__ carries the number.
  EXPECT_EQ(value(compiler_macros(24, small, false, true), "__IBMC__"), "0");
  EXPECT_TRUE(compiler_macros(0, small, false, false).empty());
  EXPECT_EQ(names(compiler_macros(1, small, true, false)), (std::set<std::string>{"__STDC__"}));
}

TEST(PpCompilers, WordsDirectivesAndSizes) {
  ReservedWordTable ms, tc, lc6, icb, wh;
  apply_compiler_words(2, ms);
  apply_compiler_words(4, tc);
  apply_compiler_words(17, lc6);
  apply_compiler_words(21, icb);
  apply_compiler_words(23, wh);
  EXPECT_NE(ms.find("_huge"), kRwNone);
  EXPECT_EQ(ms.find("_cs"), kRwNone);
  EXPECT_NE(tc.find("_cs"), kRwNone);
  EXPECT_EQ(lc6.find("_huge"), kRwNone);
  EXPECT_EQ(lc6.find("nopad"), kRwIgnore | kRwNonAnsi);
  EXPECT_EQ(icb.find("_interrupt"), kRwNone);
  EXPECT_NE(icb.find("_export"), kRwNone);
  EXPECT_EQ(wh.find("far"), kRwNone);
  EXPECT_EQ(wh.find("_gobble"), kRwGobble);

  DirectiveTable desm, hc;
  apply_compiler_directives(11, desm);
  apply_compiler_directives(20, hc);
  EXPECT_EQ(desm.find("asm"), Directive::Asm);
  EXPECT_EQ(hc.find("cinclude"), Directive::Ignored);

  Pass1Settings s;
  apply_compiler_settings(21, s);
  EXPECT_EQ(s.size(Size::i), 4);
  EXPECT_EQ(s.size(Size::f), 8);
  EXPECT_EQ(s.size(Size::pFP), 4);
  EXPECT_TRUE(s.dollar_identifiers);
  // Applied twice on purpose: the @ must not pile up to @@ when the same compiler is chosen again.
  apply_compiler_settings(23, s);
  apply_compiler_settings(23, s);
  EXPECT_EQ(s.ident1_chars, "@");
}

}  // namespace
}  // namespace pp_test
