// The line reader: long and unterminated lines, NUL bytes and other bytes
// that are no characters, splices, directive lines, skipped regions,
// included files and leaving them, pushed texts, library headers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "lexer_fixture.h"
#include "platform/paths.h"

using namespace lexer_test;

namespace {

// A preprocessor stand-in: records the tokens of each directive line,
// treats "#if 0" ... "#endif" as a skipped region, includes the texts of
// `headers` by name and expands the identifiers of `macros`.
struct TestHooks : LexerHooks {
  std::vector<std::string> directives;
  std::map<std::string, std::string> headers;
  std::map<std::string, std::string> macros;
  FileTable* files = nullptr;
  bool skipping = false;
  bool open_conditional = false, open_struct = false;
  std::vector<std::string> ended;
  std::vector<std::string> refused;

  void directive(Lexer& lx) override {
    std::string s;
    std::vector<std::string> words;
    for (int guard = 0; guard < 1000; ++guard) {
      Token& t = lx.next_raw();
      if (t.kind == TokKind::EndOfDirective || t.kind == TokKind::End) break;
      words.emplace_back(t.text);
      if (!s.empty()) s += ' ';
      s.append(t.text);
    }
    directives.push_back(s);
    if (words.size() == 2 && words[0] == "if" && words[1] == "0") skipping = true;
    if (!words.empty() && words[0] == "endif") skipping = false;
    if (!skipping && words.size() >= 2 && words[0] == "line")
      lx.set_line(std::stol(words[1]), words.size() > 2 ? &files->enter(words[2]) : nullptr);
    if (!skipping && words.size() == 2 && words[0] == "include") {
      auto it = headers.find(words[1]);
      if (it != headers.end()) {
        FileEntry& f = files->enter(words[1]);
        lx.classify_header(f, HeaderOrigin{words[1], "", false, false});
        if (!lx.push_file_text(f, it->second)) refused.push_back(words[1]);
      }
    }
  }
  bool expand(Lexer& lx, Token& t) override {
    auto it = macros.find(std::string(t.text));
    if (it == macros.end()) return false;
    lx.push_text(it->second.c_str());
    return true;
  }
  bool region_active() override { return !skipping; }
  bool conditionals_open_in(const FileEntry&) override { return open_conditional; }
  bool struct_open() override { return open_struct; }
  void file_ended(FileEntry& f) override { ended.push_back(f.name); }
};

class LexerReader : public LexerFixture {
 protected:
  LexerReader() { hooks.files = &files; }
  // Tokens with their line numbers, "text@line".
  std::string lines(std::string text, bool exact = false) {
    Lexer& lx = start(std::move(text), false, &hooks, exact);
    std::string s;
    for (int guard = 0; guard < 200000; ++guard) {
      Token& t = lx.next_token();
      if (t.kind == TokKind::End) break;
      if (!s.empty()) s += ' ';
      s.append(t.text);
      s += '@';
      s += std::to_string(t.line);
    }
    return s;
  }
  TestHooks hooks;
};

// A 700-character line is read in two pieces with 782, but its tokens and
// the line numbers after it run on unbroken.
TEST_F(LexerReader, OverlongLineIsSplitWithoutBreakingTokens) {
  std::string line = std::string(590, ' ') + "abcdefghijklmnop z" + std::string(92, ' ');
  EXPECT_EQ(lines(line + "\nnext\n"), "abcdefghijklmnop@1 z@1 next@2");
  EXPECT_EQ(log.numbers(), (std::vector<int>{782, 793}));
  EXPECT_NE(log.shown[0].second.find("600"), std::string::npos);
  EXPECT_NE(log.shown[1].second.find("509"), std::string::npos);
}

TEST_F(LexerReader, HundredThousandCharacterLine) {
  std::string line;
  for (int i = 0; i < 50000; ++i) line += "x ";
  Lexer& lx = start(line + "\nlast\n", true, &hooks);
  int count = 0;
  Token* t = &lx.next_token();
  for (; t->kind == TokKind::Identifier && t->text == "x"; t = &lx.next_token()) {
    ASSERT_EQ(t->line, 1);
    ++count;
  }
  EXPECT_EQ(count, 50000);
  EXPECT_EQ(t->text, "last");
  EXPECT_EQ(t->line, 2);
  EXPECT_EQ(log.numbers(), std::vector<int>{782});  // once per line; C++: no 793
}

TEST_F(LexerReader, MissingFinalNewline) {
  EXPECT_EQ(lines("a\nb", true), "a@1 b@2");
  EXPECT_EQ(log.numbers(), std::vector<int>{783});
  log.shown.clear();
  EXPECT_EQ(lines("a /* open", true), "a@1");
  EXPECT_EQ(log.numbers(), (std::vector<int>{783, 1}));
  log.shown.clear();
  EXPECT_EQ(lines("\"open", true), "\"open@1");
  EXPECT_EQ(log.numbers(), (std::vector<int>{783, 2}));
}

TEST_F(LexerReader, BytesThatAreNoCharacters) {
  EXPECT_EQ(lines(std::string("a\0b\n", 4)), "a@1 b@1");
  ASSERT_EQ(log.numbers(), std::vector<int>{27});
  EXPECT_EQ(log.shown[0].second, "Illegal character (0x0)");
  log.shown.clear();
  EXPECT_EQ(lines("\xff\xfe q \xc3\x28 @`"), "q@1 (@1");
  EXPECT_EQ(log.numbers(), (std::vector<int>{27, 27, 27, 27, 27}));
  EXPECT_EQ(log.shown[0].second, "Illegal character (0xff)");
  log.shown.clear();
  // A NUL inside a string literal is one of its bytes.
  Lexer& lx = start(std::string("\"a\0b\"\n", 6));
  EXPECT_EQ(lx.next_token().value, std::string_view("a\0b", 3));
}

TEST_F(LexerReader, CarriageReturnLineEnds) {
  EXPECT_EQ(lines("#define A 1\r\nx = \"s\";\r\ny \\\r\nz // c\r\nw"), "x@2 =@2 \"s\"@2 ;@2 y@3 z@4 w@5");
  EXPECT_EQ(hooks.directives, std::vector<std::string>{"define A 1"});
  EXPECT_EQ(log.numbers(), std::vector<int>{950});  // the // comment of a C module
}

// Preprocess-only output: lint comments are written back, and library
// headers are bracketed with the library flag.
TEST_F(LexerReader, PreprocessOnlyTexts) {
  std::string pp;
  Channel ch{nullptr, &pp};
  settings.preprocess_only = true;
  hooks.headers["hh"] = "int h;\n";
  source = "#include hh\n/*lint -e123 */ x\n";
  FileEntry& f = files.enter("t.c");
  lexer = std::make_unique<Lexer>(settings, messages, files, &options, &hooks);
  lexer->preprocess_out = &ch;
  lexer->start_module_text(f, source);
  FileEntry& h = files.enter("hh");
  h.classified = true;  // classified up front: a library header
  h.library_header = true;
  while (lexer->next_token().kind != TokKind::End) {
  }
  EXPECT_EQ(pp, "/*lint ++flb*/\n/*lint --flb*/\n/*lint -e123 */");
}

TEST_F(LexerReader, StripsBitSevenUnderFzh) {
  settings.flags[static_cast<int>(Flag::fzh)] = 1;
  EXPECT_EQ(lines("\xe1\xe2"), "ab@1");
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerReader, SplicesAdvanceTheLineCount) {
  EXPECT_EQ(lines("ab\\\ncd\nef"), "abcd@1 ef@3");
  log.shown.clear();
  // A lone backslash-newline at the start of a line: 798, the line is empty.
  EXPECT_EQ(lines("  \\\nx"), "x@2");
  ASSERT_EQ(log.numbers(), std::vector<int>{798});
  EXPECT_EQ(log.shown[0].second, "Redundant character '\\'");
}

TEST_F(LexerReader, DirectiveLinesGoToThePreprocessor) {
  EXPECT_EQ(lines("#define X 1\n  # if\nint a;\n??=define Y\n\"??=define\"\n#define Z \\\n 2\nz"),
            "int@3 a@3 ;@3 \"??=define\"@5 z@8");
  EXPECT_EQ(hooks.directives,
            (std::vector<std::string>{"define X 1", "if", "define Y", "define Z 2"}));
  EXPECT_EQ(log.numbers(), std::vector<int>{739});  // ftg is on by default
}

// What the handler leaves of a directive is dropped with the lines it
// continues on: splices and comments are followed, quotes are not looked at.
TEST_F(LexerReader, UnreadRestOfADirectiveIsDropped) {
  LexerHooks none;
  Lexer& lx = start("#define A \\\n  \\\n 1 /* c\n */ 'x\n#error don't\ny\n", false, &none);
  Token& y = lx.next_token();
  EXPECT_EQ(y.text, "y");
  EXPECT_EQ(y.line, 6);
  EXPECT_EQ(lx.next_token().kind, TokKind::End);
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerReader, IndentedHashUnderFkp) {
  settings.flags[static_cast<int>(Flag::fkp)] = 1;
  lines("#a\n  #b\n");
  EXPECT_EQ(log.numbers(), std::vector<int>{556});
}

TEST_F(LexerReader, DirectiveInsideCommentIsText) {
  EXPECT_EQ(lines("/*\n#define X\n*/ y"), "y@3");
  EXPECT_TRUE(hooks.directives.empty());
}

TEST_F(LexerReader, SkippedRegionsAreNotTokenized) {
  EXPECT_EQ(lines("a\n#if 0\nskipped ' \"\n#endif\nkept"), "a@1 kept@5");
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerReader, IncludedFileIsReadAndLeft) {
  hooks.headers["hh"] = "int h;\n";
  EXPECT_EQ(lines("a\n#include hh\nb\n"), "a@1 int@1 h@1 ;@1 b@3");
  EXPECT_EQ(hooks.ended, std::vector<std::string>{"hh"});
  FileEntry* h = files.find("hh");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->read_to_end);
  EXPECT_TRUE(h->lines_recorded.test(1));
  EXPECT_FALSE(h->lines_recorded.test(2));
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(LexerReader, LeavingAFileWithOpenConstructs) {
  hooks.headers["hh"] = "int h; /* open\n";
  hooks.open_conditional = true;
  hooks.open_struct = true;
  EXPECT_EQ(lines("#include hh\nb\n"), "int@1 h@1 ;@1 b@2");
  EXPECT_EQ(log.numbers(), (std::vector<int>{405, 406, 404}));
  EXPECT_EQ(log.shown[1].second, "Comment not closed off within file hh");
}

// The input can run out while a directive is read (an unclosed comment on
// an include line): the module is over, and the include is refused.
TEST_F(LexerReader, IncludeAfterTheModuleEndedIsRefused) {
  hooks.headers["hh"] = "#include hh /* open\n";
  EXPECT_EQ(lines("a\n#include hh /* open\n"), "a@1");
  EXPECT_EQ(log.numbers(), std::vector<int>{1});
  EXPECT_TRUE(hooks.ended.empty());
  EXPECT_EQ(hooks.refused, std::vector<std::string>{"hh"});
}

TEST_F(LexerReader, QueuedLineComesFirstUncounted) {
  hooks.headers["hh"] = "int h;\n";
  FileEntry& f = files.enter("t.c");
  source = "a\nb\n";
  lexer = std::make_unique<Lexer>(settings, messages, files, &options, &hooks);
  lexer->queue_line("#include hh /* generated */");
  lexer->start_module_text(f, source);
  std::string s;
  for (Token* t = &lexer->next_token(); t->kind != TokKind::End; t = &lexer->next_token())
    s += std::string(t->text) + "@" + std::to_string(t->line) + " ";
  EXPECT_EQ(s, "int@1 h@1 ;@1 a@1 b@2 ");
  EXPECT_EQ(hooks.directives, std::vector<std::string>{"include hh"});
}

TEST_F(LexerReader, LineDirectiveRenumbersAndRenames) {
  hooks.headers["hh"] = "a\n#line 100 other\nb\n";
  EXPECT_EQ(lines("#include hh\nc\n#line 7\nd\n"), "a@1 b@100 c@2 d@7");
  EXPECT_EQ(hooks.ended, std::vector<std::string>{"hh"});  // the file read, not the name
  EXPECT_TRUE(files.find("hh")->read_to_end);
  EXPECT_TRUE(files.find("other")->lines_recorded.test(100));
}

// A directive longer than the line buffer goes on in the next piece.
TEST_F(LexerReader, OverlongDirectiveLine) {
  std::string d = "#define LONG " + std::string(700, 'x') + " end\nafter\n";
  EXPECT_EQ(lines(d), "after@2");
  ASSERT_EQ(hooks.directives.size(), 1u);
  EXPECT_EQ(hooks.directives[0], "define LONG " + std::string(79, 'x') + " end");
}

// Starting a module reads nothing: the preprocessor sets up its module
// state before the first line's directive reaches it.
TEST_F(LexerReader, FirstLineIsReadByTheFirstToken) {
  Lexer& lx = start("#define A\nx\n", false, &hooks);
  EXPECT_TRUE(hooks.directives.empty());
  Token& x = lx.next_token();
  EXPECT_EQ(x.text, "x");
  EXPECT_EQ(x.white, 0);  // nothing came before it in the token stream
  EXPECT_EQ(hooks.directives, std::vector<std::string>{"define A"});
}

TEST_F(LexerReader, MacroTextIsPushedAndResumed) {
  hooks.macros["M"] = "1 + N";
  hooks.macros["N"] = "(2)";
  EXPECT_EQ(words("a M b\nc", false, &hooks), "id:a num:1 op:+ p:( num:2 p:) id:b id:c");
}

TEST_F(LexerReader, ColumnsAndFirstColumn) {
  settings.tab_size = 4;
  Lexer& lx = start("\t  ab cd\n");
  Token& ab = lx.next_token();
  EXPECT_EQ(ab.column, 3);
  EXPECT_EQ(ab.first_column, 6);
  EXPECT_EQ(lx.next_token().column, 6);
}

TEST_F(LexerReader, IdentifierCharacterOptions) {
  settings.ident_chars = "@";
  EXPECT_EQ(words("a@b"), "id:a@b");
  settings.ident_chars.clear();
  settings.ident1_chars = "@";
  EXPECT_EQ(words("a@b"), "id:a id:@ id:b");
  EXPECT_TRUE(log.shown.empty());
}

// Reading a real file through its stream, across the read buffer's edges.
TEST_F(LexerReader, ReadsAFileFromDisk) {
  auto dir = std::filesystem::temp_directory_path() / ("lexer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::filesystem::create_directories(dir);
  auto path = (dir / "big.c").string();
  {
    std::ofstream f(path, std::ios::binary);
    for (int i = 1; i <= 20000; ++i) f << "int v" << i << ";\n";
  }
  FileEntry& e = files.enter(path);
  Lexer lx(settings, messages, files, &options, &hooks);
  ASSERT_TRUE(lx.start_module(e));
  long count = 0, last_line = 0;
  std::string last;
  for (Token* t = &lx.next_token(); t->kind != TokKind::End; t = &lx.next_token()) {
    ++count;
    last_line = t->line;
    if (t->kind == TokKind::Identifier) last = std::string(t->text);
  }
  EXPECT_EQ(count, 60000);
  EXPECT_EQ(last_line, 20000);
  EXPECT_EQ(last, "v20000");
  EXPECT_TRUE(e.read_to_end);
  FileEntry& missing = files.enter((dir / "none.c").string());
  EXPECT_FALSE(lx.start_module(missing));
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------ library rule

struct LibraryCase {
  const char* options;      // option words applied first
  const char* name;
  const char* directory;
  bool angle;
  bool from_library;
  bool library;
};

class LibraryHeaders : public LexerFixture, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryHeaders, Classifies) {
  const LibraryCase& c = GetParam();
  std::string opts = c.options;
  std::size_t i = 0;
  while (i < opts.size()) {
    std::size_t j = opts.find(' ', i);
    if (j == std::string::npos) j = opts.size();
    if (j > i) options.process(opts.substr(i, j - i));
    i = j + 1;
  }
  HeaderOrigin o{c.name, c.directory, c.angle, c.from_library};
  EXPECT_EQ(is_library_header(settings, o), c.library) << c.options << " " << c.name;
  EXPECT_TRUE(log.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryHeaders,
    ::testing::Values(
        // The initial setting: angle plus foreign.
        LibraryCase{"", "a.h", "", false, false, false},
        LibraryCase{"", "a.h", "", true, false, true},
        LibraryCase{"", "a.h", "inc/", false, false, true},
        LibraryCase{"", "a.h", "", false, true, true},  // included from a library header
        // +libh / -libh decide first, the last change wins.
        LibraryCase{"+libh(a.h)", "a.h", "", false, false, true},
        LibraryCase{"-libh(a.h)", "a.h", "inc", true, false, false},
        LibraryCase{"+libh(a.h) -libh(a.h)", "a.h", "", true, false, false},
        // then the directory lists.
        LibraryCase{"-libdir(inc)", "a.h", "inc/", true, false, false},
        LibraryCase{"+libdir(inc/)", "a.h", "inc", false, false, true},
        // then libclass.
        LibraryCase{"-libclass(ansi)", "stdio.h", "", false, false, true},
        LibraryCase{"-libclass(ansi)", "sys/time.h", "", false, false, false},
        LibraryCase{"-libclass(ansi)", "mine.h", "inc", true, false, false},
        LibraryCase{"-libclass(angle)", "mine.h", "inc", false, false, false},
        LibraryCase{"-libclass(foreign)", "mine.h", "inc", false, false, true},
        LibraryCase{"-libclass(all)", "mine.h", "", false, false, true},
        LibraryCase{"+flb -libclass(angle)", "mine.h", "", false, false, true}));

TEST(StandardHeaders, TheEighteenNames) {
  int n = 0;
  for (const char* h : {"assert.h", "ctype.h", "errno.h", "float.h", "fstream.h", "iostream.h",
                        "limits.h", "locale.h", "math.h", "setjmp.h", "signal.h", "stdarg.h",
                        "stddef.h", "stdio.h", "stdlib.h", "string.h", "strstream.h", "time.h"})
    n += skern1::is_standard_header_name(h);
  EXPECT_EQ(n, 18);
  EXPECT_FALSE(skern1::is_standard_header_name("stdint.h"));
  EXPECT_FALSE(skern1::is_standard_header_name("STDIO.H"));
}

TEST(FileTableTest, NumbersAndPrintedNames) {
  skern1::FileTable t;
  skern1::FileEntry& a = t.enter("a.c");
  skern1::FileEntry& b = t.enter("inc/b.h");
  EXPECT_EQ(&t.enter("a.c"), &a);
  EXPECT_EQ(a.number, 0);
  EXPECT_EQ(b.number, 1);
  EXPECT_EQ(t.at(1), &b);
  EXPECT_EQ(t.at(2), nullptr);
  b.name = "b.h";
  b.directory = "inc";
  b.path = "/abs/inc/b.h";
  EXPECT_EQ(skern1::FileTable::printed_name(b, false), plat::normalize_path("inc/b.h"));
  EXPECT_EQ(skern1::FileTable::printed_name(b, true), "/abs/inc/b.h");
  b.found_in_directory = true;
  EXPECT_EQ(skern1::FileTable::printed_name(b, false), "/abs/inc/b.h");
}

TEST(LineSetTest, MergeAndClear) {
  skern1::LineSet cur, rec;
  for (long l : {1L, 63L, 64L, 70000L}) cur.set(l);
  cur.set(0);
  cur.set(-5);
  rec.merge(cur);
  cur.clear();
  EXPECT_TRUE(cur.empty());
  for (long l : {1L, 63L, 64L, 70000L}) EXPECT_TRUE(rec.test(l)) << l;
  for (long l : {0L, 2L, 65L, 69999L, 1000000L}) EXPECT_FALSE(rec.test(l)) << l;
  // A line far past any file (#line 2000000000) is not kept.
  rec.set(2000000000L);
  EXPECT_FALSE(rec.test(2000000000L));
}

}  // namespace
