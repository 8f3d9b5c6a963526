// The profile texts: a compiler's macro dump and search list read, and the
// option file and header written from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile.h"

namespace {

using profiles::PredefinedMacro;

TEST(ProfileText, MacroDumpKeepsParametersAndValuesWithBlanks) {
  // Six lines go in and four macros come out: the line marker "# 1" and the bare "#define" without
  // a name are skipped. The result is sorted by name, not kept in input order, so __EMPTY__ moves
  // ahead of __SIZE_TYPE__.
  std::vector<PredefinedMacro> m = profiles::parse_macro_dump(
      "#define __SIZE_TYPE__ long unsigned int\n"
      "#define __INT64_C(c) c ## L\n"
      "# 1 \"<built-in>\"\n"
      "#define __STDC__ 1\n"
      "#define __EMPTY__\n"
      "#define\n");
  // An assertion that stops the test, because the indexes below would read past the end of a
  // shorter vector.
  ASSERT_EQ(m.size(), 4u);  // by name
  EXPECT_EQ(m[0].name, "__EMPTY__");
  EXPECT_EQ(m[0].value, "");
  // The parameter list stays part of the name, so "#define", name and value put together again
  // give the same function-like macro.
  EXPECT_EQ(m[1].name, "__INT64_C(c)");
  EXPECT_EQ(m[1].value, "c ## L");
  EXPECT_EQ(m[2].name, "__SIZE_TYPE__");
  EXPECT_EQ(m[2].value, "long unsigned int");
  EXPECT_EQ(m[3].name, "__STDC__");
}

TEST(ProfileText, SearchListInOrderWithoutFrameworks) {
  std::string err =
      "Using built-in specs.\n"
      "ignoring nonexistent directory \"/nowhere\"\n"
      "#include \"...\" search starts here:\n"
      " /quote/dir\n"
      "#include <...> search starts here:\n"
      " /usr/lib/gcc/x86_64-linux-gnu/12/include\r\n"
      " /usr/include\n"
      " /Library/Frameworks (framework directory)\n"
      " /usr/include\n"
      "End of search list.\n"
      " /after/the/end\n";
  // Both the quote and the angle list count, in search order. The "\r" of a Windows line end is
  // cut off, the framework line and the second /usr/include are dropped, and nothing after "End of
  // search list." is read.
  EXPECT_EQ(profiles::parse_search_list(err),
            (std::vector<std::string>{"/quote/dir", "/usr/lib/gcc/x86_64-linux-gnu/12/include",
                                      "/usr/include"}));
}

TEST(ProfileText, OnlyNumbersAndNamesAreOptionWords) {
  struct Case {
    PredefinedMacro m;
    bool word;
  };
  // A macro that fits becomes a -d option in the option file; the others need the header. Blanks,
  // parentheses, quotes, a parameter list and an empty value each rule a macro out.
  const std::vector<Case> cases = {
      {{"__GNUC__", "12"}, true},
      {{"__FLT_MIN__", "1.17549435082228750796873653722224568e-38F"}, true},
      {{"__SIZE_MAX__", "0xffffffffffffffffUL"}, true},
      {{"__USER_LABEL_PREFIX__", "__"}, true},
      {{"__SIZE_TYPE__", "long unsigned int"}, false},
      {{"__DBL_MIN_EXP__", "(-1021)"}, false},
      {{"__VERSION__", "\"12.2.0\""}, false},
      {{"__INT8_C(c)", "c"}, false},
      {{"__REGISTER_PREFIX__", ""}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(profiles::fits_option_word(c.m), c.word) << c.m.name;
}

TEST(ProfileText, OptionFileAndHeaderShareTheMacrosBetweenThem) {
  profiles::CompilerFacts facts;
  facts.include_dirs = {"/cc/include", "/usr/include"};
  facts.macros = profiles::parse_macro_dump(
      "#define __SIZEOF_INT__ 4\n#define __SIZEOF_LONG__ 4\n#define __SIZEOF_POINTER__ 4\n"
      "#define __SIZE_TYPE__ unsigned int\n#define __clang__ 1\n#define __CHAR_UNSIGNED__ 1\n");
  profiles::ProfileInfo info{profiles::compiler_family(facts), "skern-profile --cc=clang",
                             "/p/profile-clang.h", ""};
  EXPECT_EQ(info.family, "clang");
  std::string lnt = profiles::profile_text(facts, info);
  std::string h = profiles::header_text(facts, info);
  auto at = [&](const std::string& s) { return lnt.find(s); };
  EXPECT_LT(at("-i/cc/include\n"), at("-i/usr/include\n"));
  EXPECT_NE(at("(ILP32)"), std::string::npos) << lnt;
  // The sizes come from the three __SIZEOF_ macros of the dump; int, long and pointer all being 4
  // also gives the (ILP32) above.
  EXPECT_NE(at("-si4 -sl4 -sp4\n"), std::string::npos) << lnt;
  EXPECT_NE(at("+fcu\n"), std::string::npos);
  EXPECT_NE(at("+ppw(include_next,warning)\n+ppintmax\n"), std::string::npos);
  EXPECT_NE(at("-d__SIZEOF_INT__=4\n"), std::string::npos);
  // The value "unsigned int" has a blank, so this macro may stand only in the header, while
  // __SIZEOF_INT__=4 stands only in the option file. A macro in both places would be defined
  // twice.
  EXPECT_EQ(at("__SIZE_TYPE__"), std::string::npos);
  EXPECT_NE(at("-header(/p/profile-clang.h)\n+libh(/p/profile-clang.h)\n"), std::string::npos);
  EXPECT_NE(at("-d_Nullable=\n"), std::string::npos);  // a clang word
  EXPECT_NE(h.find("#define __SIZE_TYPE__ unsigned int\n"), std::string::npos) << h;
  EXPECT_EQ(h.find("__SIZEOF_INT__"), std::string::npos);
  // A gcc profile has none of clang's words.
  facts.macros.pop_back();  // __clang__, the last by name
  // The family is a separate field of the info and does not follow the macros, so it is worked out
  // again after the change. Without __clang__ the answer is "gcc", though this dump has no
  // __GNUC__.
  info.family = profiles::compiler_family(facts);
  EXPECT_EQ(info.family, "gcc");
  EXPECT_EQ(profiles::profile_text(facts, info).find("_Nullable"), std::string::npos);
  // For the Windows programs under Wine: every path on drive Z:.
  info.path_prefix = "Z:";
  lnt = profiles::profile_text(facts, info);
  // The prefix is put on while the text is written: the directories in the facts and the header's
  // path in the info stay as they were.
  EXPECT_NE(lnt.find("-iZ:/cc/include\n-iZ:/usr/include\n"), std::string::npos) << lnt;
  EXPECT_NE(lnt.find("-header(Z:/p/profile-clang.h)\n"), std::string::npos) << lnt;
}

}  // namespace
