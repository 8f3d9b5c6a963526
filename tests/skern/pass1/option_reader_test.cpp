// The word splitter, environment expansion and the option-source stack with
// indirect option files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "option_reader.h"
#include "platform/env.h"
#include "platform/paths.h"

using namespace skern1;

namespace {

// Checks the word splitter, environment expansion, file-word parsing and OptionReader by comparing
// the words, messages and suppression state they leave. The free functions run through tables of
// cases. The reader tests feed words, and in several cases option files written to a scratch
// directory, to an OptionReader, which passes options on to an OptionProcessor and module names to
// a callback. Messages land in a string inside Quiet, so they compare as exact text. Callbacks are
// set before run(), because run() does the whole reading in one call.
std::vector<std::string> split_all(const std::string& text, bool file, MessageLayer& m) {
  OptionSource s;
  s.text = text;
  s.file = file;
  s.name = "t.lnt";
  std::vector<std::string> words;
  std::string w;
  while (split_next_word(s, w, m)) words.push_back(w);
  return words;
}

// The message channel holds the address of out, so a Quiet must stay where it was built: a copied
// m would still write to the first object's string.
struct Quiet {
  MessageLayer m;
  std::string out;
  Quiet() {
    m.out = Channel{nullptr, &out};
    m.height = 1;
    m.format_normal = "%n %m";
    m.width = 0;
    stop_by_throwing(m);
  }
};

TEST(WordSplitter, SplitsAtBlanksOutsideQuotesAndParentheses) {
  struct Case {
    const char* text;
    bool file;
    std::vector<std::string> words;
  } cases[] = {
      {"-e1  +e2\n\t-e3", false, {"-e1", "+e2", "-e3"}},
      {"-esym(714, alpha) x", false, {"-esym(714, alpha)", "x"}},
      {"\"a b\" c", false, {"a b", "c"}},
      {"-\"format=x %m\" y", false, {"-format=x %m\"", "y"}},
      {"-dX=\"a b\"", false, {"-dX=\"a b\""}},
      {"-e1 // comment -e2\n-e3", true, {"-e1", "-e3"}},
      {"-e1/* c -e2 */-e3", true, {"-e1", "-e3"}},
      {"-esym(1,/*x*/a)", true, {"-esym(1, a)"}},
      {"-e1\r\n\x1a-e2", true, {"-e1", "-e2"}},
      {"\"a // b\" c", true, {"a // b", "c"}},
      {"x//y", false, {"x//y"}},
  };
  for (const auto& c : cases) {
    Quiet q;
    EXPECT_EQ(split_all(c.text, c.file, q.m), c.words) << c.text;
    EXPECT_EQ(q.out, "") << c.text;
  }
  // Characters beyond 139 are dropped.
  Quiet q;
  // The surplus of the 300 letters is swallowed rather than returned as another word, so "b" is
  // still word two.
  auto words = split_all(std::string(300, 'a') + " b", false, q.m);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].size(), kMaxWord);
}

TEST(WordSplitter, CommentErrors) {
  Quiet q;
  EXPECT_EQ(split_all("-e1 /* a /* b */ -e2", true, q.m), (std::vector<std::string>{"-e1", "-e2"}));
  EXPECT_EQ(q.out, "602 Comment within comment\n");
  q.out.clear();
  EXPECT_EQ(split_all("-e1\n/* never closed\n-e2", true, q.m), std::vector<std::string>{"-e1"});
  EXPECT_EQ(q.out, "1 Unclosed Comment (t.lnt line 2)\n");
}

TEST(Environment, ExpandsReferences) {
  std::map<std::string, std::string> env = {{"HOME", "/home/u"}, {"A", "1"}, {"LONG", std::string(200, 'z')}};
  auto lookup = [&](const std::string& n) -> std::optional<std::string> {
    auto it = env.find(n);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  // An empty expected value means the word is left alone. One unknown name is enough for that:
  // "%HOME%%NOPE%" is not expanded in part, although HOME is known.
  struct Case {
    const char* word;
    std::optional<std::string> expected;
  } cases[] = {
      {"%HOME%\\x.lnt", "/home/u\\x.lnt"},
      {"-e%A%%A%", "-e11"},
      {"plain", std::nullopt},
      {"%NOPE%x", std::nullopt},
      {"%HOME%%NOPE%", std::nullopt},
      {"50%", std::nullopt},
      {"%%", std::nullopt},
      {"-format=%n:%( file %f%)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_environment(c.word, lookup), c.expected) << c.word;
  EXPECT_EQ(expand_environment("%LONG%", lookup)->size(), kMaxWord);
}

TEST(FileWords, NameAnnotationParenthesesAndBrackets) {
  struct Case {
    const char* word;
    const char* name;
    const char* annotation;
  } cases[] = {
      {"a.c", "a.c", ""},
      {"\"a b.c\"note\"", "a b.c", "note"},
      {"(x.c)", "x.c", ""},
      {"m.c[3]", "m.c", ""},
      {"dir\\m.c", "dir/m.c", ""},
  };
  for (const auto& c : cases) {
    FileWord f = parse_file_word(c.word);
    // The expected name is normalized too, so the table can use one spelling of a path on
    // platforms with different separators.
    EXPECT_EQ(f.name, plat::normalize_path(c.name)) << c.word;
    EXPECT_EQ(f.annotation, c.annotation) << c.word;
  }
}

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : p(s, q.m) {
    // The test name in the path keeps the tests' directories apart, and the closing separator lets
    // a file name be appended directly.
    dir = ::testing::TempDir() + "skern1_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + plat::path_separator();
    plat::make_directory(dir);
    stop_by_throwing(q.m, &exits);
  }
  ~ReaderTest() override {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which would otherwise
    // escape from a destructor.
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& name, const std::string& text) {
    // Binary mode keeps line ends as written, and the temporary stream closes the file at the end
    // of the statement, before a reader opens it.
    std::ofstream(dir + name, std::ios::binary) << text;
  }

  // p is constructed from s and q.m, so both must be declared before it; members are initialized
  // in declaration order.
  Quiet q;
  Pass1Settings s;
  OptionProcessor p;
  std::string dir;
  std::vector<int> exits;
};

TEST_F(ReaderTest, IndirectFilesNestAndAreReadInPlace) {
  write("outer.lnt", "-e1 " + dir + "inner.lnt -e3 // tail\n");
  write("inner.lnt", "/* inner */ -e2\n");
  std::vector<std::string> order;
  q.m.verbosity = kVerbOptions;
  OptionReader r(p, {dir + "outer.lnt", "-e4", "mod.c"});
  r.command_line_open = true;
  r.on_module = [&](const std::string& n, const std::string&) { order.push_back(n); };
  r.run();
  // The echo of -e2 between -e1 and -e3 shows that the inner file is read at the place where it is
  // named.
  EXPECT_EQ(q.out, "Option: -e1\nOption: -e2\nOption: -e3\nOption: -e4\n");
  EXPECT_EQ(order, std::vector<std::string>{"mod.c"});
  EXPECT_EQ(r.used_indirect.size(), 2u);
}

TEST_F(ReaderTest, ReusedAndMissingIndirectFiles) {
  write("self.lnt", "-e1 " + dir + "self.lnt -e2");
  {
    OptionReader r(p, {dir + "self.lnt"});
    r.command_line_open = true;
    EXPECT_THROW(r.run(), FatalStop);
    EXPECT_EQ(q.out, "314 Previously used .lnt file: " + dir + "self.lnt\n");
    EXPECT_TRUE(q.m.enabled(2));  // the run ended before -e2
  }
  {
    OptionReader r(p, {dir + "missing.lnt"});
    r.command_line_open = true;
    EXPECT_THROW(r.run(), FatalStop);
    // q.out was not cleared, so the text of the first run still stands before the new message.
    EXPECT_EQ(q.out, "314 Previously used .lnt file: " + dir + "self.lnt\n307 Can't open indirect file: " +
                         dir + "missing.lnt\n");
  }
  EXPECT_EQ(exits, (std::vector<int>{2, 3}));  // counter + 1
  {
    // 314 suppressed: the file is passed over and reading goes on.
    q.m.main.set(314);
    q.out.clear();
    OptionReader r(p, {dir + "self.lnt"});
    r.command_line_open = true;
    r.run();
    EXPECT_EQ(q.out, "");
    // With 314 suppressed, the inner mention of self.lnt is skipped as well, and the reader
    // reaches -e2 behind it.
    EXPECT_FALSE(q.m.enabled(2));
  }
}

TEST_F(ReaderTest, DefaultExtensionsFindAnOptionFile) {
  write("opts.lnt", "-e77");
  std::vector<std::string> modules;
  OptionReader r(p, {dir + "opts", dir + "other"});
  r.command_line_open = true;
  r.on_module = [&](const std::string& n, const std::string&) { modules.push_back(n); };
  r.run();
  EXPECT_FALSE(q.m.enabled(77));
  // No option file matches "other", so it goes to the module callback under its own name, with no
  // extension added.
  EXPECT_EQ(modules, std::vector<std::string>{dir + "other"});
}

TEST_F(ReaderTest, EnvironmentWordsAreExpandedAndReadAgain) {
  write("x.lnt", "-e88");
  ASSERT_TRUE(plat::set_env("SKERN1_TEST_DIR", dir.substr(0, dir.size() - 1)));
  ASSERT_TRUE(plat::set_env("SKERN1_TEST_SELF", "%SKERN1_TEST_SELF%"));
  std::string many;  // 19 references: without a bound, 19^8 words
  for (int i = 0; i < 19; ++i) many += "%SK1T% ";
  // Nineteen times seven characters is 133, which fits in a word, so the value is not cut and the
  // worst case is really tested.
  ASSERT_LE(many.size(), kMaxWord);
  ASSERT_TRUE(plat::set_env("SK1T", many));
  OptionReader r(p, {"%SKERN1_TEST_DIR%\\x.lnt", "%SKERN1_TEST_SELF%", "%SK1T%"});
  r.command_line_open = true;
  std::vector<std::string> modules;
  r.on_module = [&](const std::string& n, const std::string&) { modules.push_back(n); };
  r.run();
  // The variables are removed before the first ASSERT that follows, since a failing ASSERT leaves
  // the test at once and would leak them into later tests.
  plat::set_env("SKERN1_TEST_DIR", std::nullopt);
  plat::set_env("SKERN1_TEST_SELF", std::nullopt);
  plat::set_env("SK1T", std::nullopt);
  EXPECT_FALSE(q.m.enabled(88));
  // Variables naming themselves end after a bounded number of expansions.
  ASSERT_GE(modules.size(), 2u);
  EXPECT_EQ(modules[0], "%SKERN1_TEST_SELF%");
  EXPECT_LE(modules.size(), 1u + 19u * 256u);
  for (std::size_t i = 1; i < modules.size(); ++i) EXPECT_EQ(modules[i], "%SK1T%");
}

TEST_F(ReaderTest, SplitOptionTakesTheNextWordFromTheSource) {
  OptionReader r(p);
  r.push_text("-split -esym 714,alpha -e 99 -header");
  r.run();
  ASSERT_EQ(q.m.esym.size(), 1u);
  EXPECT_EQ(q.m.esym[0].pattern, "alpha");
  EXPECT_FALSE(q.m.enabled(99));
  // -header is the last word, so nothing is left to serve as its argument and it ends as a bad
  // option.
  EXPECT_EQ(q.out, "72 Bad option '-header'\n");
}

TEST_F(ReaderTest, QuotedOptionsSummaryAndLibraryFlag) {
  int summaries = 0;
  std::vector<std::string> modules;
  OptionReader r(p, {"\"-e55\"", "?", "-library", "a.c", "b.c"});
  r.command_line_open = true;
  r.on_summary = [&] { ++summaries; };
  r.on_module = [&](const std::string& n, const std::string&) {
    // The flag is read while the callback runs: it is on for a.c and off again for b.c, so
    // -library covers one module.
    modules.push_back(n + (s.on(Flag::flb) ? ":lib" : ""));
  };
  r.run();
  EXPECT_FALSE(q.m.enabled(55));
  EXPECT_EQ(summaries, 1);
  EXPECT_EQ(modules, (std::vector<std::string>{"a.c:lib", "b.c"}));
}

}  // namespace
