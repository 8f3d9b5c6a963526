// Loading usage-record files: texts and their limits, the per-kind edits,
// usage order in the nodes, the file table and include stack, member
// chains, restrictions, the error list, and every way a bad file ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../common/capture.h"
#include "pass2.h"
#include "platform/interrupt.h"
#include "record_writer.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace {

using skern2::Pass2;
using skern2::SymbolRecord;
using skern2_test::kLocal;
using skern2_test::kStatic;
using skern2_test::RecordWriter;
using namespace skern2_test::kinds;

// Thrown by the exit hook in place of ending the process, so that the status a run would have
// ended with reaches the catch in load().
struct Escaped {
  int status;
};
// Installed as the exit hook. It leaves by throwing, so control never goes back to the code that
// asked for the end, and the stack unwinds from there to load().
[[noreturn]] void escape(int status) { throw Escaped{status}; }

// One loading of `w` into a fresh run. `exit_status` is -1 when loading
// finished, else the status the run ended with.
struct Loaded {
  // Held by pointer, so the run keeps its address when a Loaded is moved. The records that sym()
  // and named() return belong to this run and must not be used after the Loaded is gone.
  std::unique_ptr<Pass2> run = std::make_unique<Pass2>();
  std::string out;
  int exit_status = -1;

  const SymbolRecord* sym(std::uint32_t n) const { return run->symbols.find_number(n); }
  // Searches by the start of the stored text, separators included, and returns null when nothing
  // matches. If several texts match, the one visited last is returned. A prefix can end in the
  // separator to be exact: "obj\x03" finds obj but not obj.field.
  const SymbolRecord* named(const std::string& prefix) const {
    const SymbolRecord* found = nullptr;
    run->symbols.for_each([&](std::uint32_t, const SymbolRecord* r) {
      if (std::string(r->text).rfind(prefix, 0) == 0) found = r;
    });
    return found;
  }
};

// Writes the records to a scratch file and loads them as a real run would, with the options set by
// hand. The default selection keeps usages, while 0x10 without those bits keeps just declarations,
// as the Restrictions test shows. A run that ends early still returns what it had loaded and
// printed up to then.
Loaded load(const RecordWriter& w, std::uint8_t selection = 0x06, std::uint8_t restrictions = 0,
            skern2::HierarchyEvents* hierarchy = nullptr) {
  Loaded l;
  l.run->hierarchy = hierarchy;
  // Must exist before the loading starts and still be alive when its text is copied into l.out
  // below.
  skern::testing_support::MessageCapture capture;
  skern::set_second_pass(true);
  skern::set_abnormal_end_hook(nullptr);
  skern::set_exit_hook(escape);
  // The table has to be set up before the first record arrives. The arguments are the number of
  // slots and the pairs each slot holds.
  l.run->symbols.init(4409, 10);
  l.run->OutputSelection = selection;
  l.run->restrictions = restrictions;
  std::FILE* f = skern::testing_support::scratch_file();
  std::fwrite(w.bytes().data(), 1, w.bytes().size(), f);
  // The write leaves the position at the end of the file. C also requires a repositioning between
  // writing and reading on the same stream.
  std::rewind(f);
  try {
    skern2::load_record_stream(*l.run, f, "test.xie");
  } catch (const Escaped& e) {
    l.exit_status = e.status;
  }
  // Placed after the catch, so the file is closed whether loading finished or was cut short.
  std::fclose(f);
  // Outside this function nothing catches Escaped, so the throwing hook must not stay installed.
  skern::set_exit_hook(nullptr);
  l.out = capture.out();
  return l;
}

using Use = std::tuple<int, unsigned, int>;  // file, line, code
// Flattens the chain of usage nodes into one list, in chain order and then by index, reading just
// the first `count` entries of each node. A null symbol gives an empty list. The codes seen in
// these tests are 0 function definition, 2 object definition, 3 address taken, 4 read, 5 assigned,
// 6 macro definition and 7 macro use.
std::vector<Use> uses(const SymbolRecord* s) {
  std::vector<Use> out;
  for (const skern2::UsageNode* n = s ? s->first : nullptr; n; n = n->next)
    for (int i = 0; i < n->count; ++i) out.emplace_back(n->file, n->line[i], n->code[i]);
  return out;
}

// Turns the two control bytes that structure a stored text into printable ones: 0x03 separates the
// name from the type parts, and 0x02 introduces the qualifier naming the enclosing tag. Works on
// its own copy, so the record is untouched.
std::string visible(std::string t) {
  for (char& c : t) {
    if (c == 0x03) c = '|';
    if (c == 0x02) c = '^';
  }
  return t;
}

// Each case loads one definition as symbol 7 into a fresh run. The record separates its parts with
// #, which the loader stores as 0x03. Names are cut to 49 characters and types to 380, so 60 n's
// come back as 49. With "static " put in after the cut, the stored type can reach 387 characters.
TEST(RecordText, SeparatorsLimitsAndStatic) {
  const std::string long_name(60, 'n');
  const std::string long_type(400, 't');
  struct Case {
    unsigned kind;
    std::uint16_t quals;
    std::string text;
    std::string stored;  // with | for 0x03
  } cases[] = {
      {kRecObjectDef, 0, "count#int", "count|int"},
      {kRecObjectDef, 0, "a#b#c", "a|b#c"},              // one separator for an object
      {kRecCall, 0, "f#int#char", "f|int|char"},    // two for a call
      {kRecCall, 0, "f#int", "f|int|"},             // missing ones are appended
      {kRecObjectDef, 0, "x", "x|"},
      {kRecObjectDef, 0, std::string("ta\tb\x01#int"), "ta b |int"},  // control bytes become blanks
      {kRecObjectDef, 0, long_name + "#int", std::string(49, 'n') + "|int"},
      {kRecObjectDef, 0, "v#" + long_type, "v|" + std::string(380, 't')},
      {kRecObjectDef, kStatic, "s#int", "s|static int"},
      {kRecCall, kStatic, "g#void#", "g|static void|"},
      // The type is cut to 380 characters before "static " is inserted.
      {kRecObjectDef, kStatic, "w#" + long_type, "w|static " + std::string(380, 't')},
  };
  for (const Case& c : cases) {
    RecordWriter w;
    w.module(0, "m.c").rec(c.kind, 2, 7, c.text, c.quals);
    Loaded l = load(w);
    ASSERT_EQ(l.exit_status, -1) << c.text << l.out;
    ASSERT_NE(l.sym(7), nullptr) << c.text;
    EXPECT_EQ(visible(l.sym(7)->text), c.stored) << c.text;
  }
}

// The record kind decides what is put in front of the type or used in its place. "N#42" as a macro
// becomes "macro: 42", a struct with an empty type gets the bare keyword, and a class that brings
// a template header keeps that header instead of "class".
TEST(RecordText, KindEdits) {
  struct Case {
    unsigned kind;
    std::string text;
    std::string stored;
  } cases[] = {
      {kRecMacroDef, "EMPTY#", "EMPTY|macro: (Empty Replacement List)"},
      {kRecMacroDef, "N#42", "N|macro: 42"},
      {kRecTypedef, "size_t#unsigned", "size_t|typedef unsigned"},
      {kRecStructBegin, "S#", "S|struct"},
      {kRecUnionBegin, "U#", "U|union"},
      {kRecEnumBegin, "E#", "E|enum"},
      {kRecClassBegin, "W#", "W|class"},
      {kRecClassBegin, "T#template<class X>", "T|template<class X>"},
      {kRecStructDeclared, "S#", "S|struct"},
      {kRecEnumUsed, "E#", "E|enum"},
      {kRecClassUsed, "C#", "C|class"},
      {kRecLabelDef, "done", "done|Label"},
  };
  for (const Case& c : cases) {
    RecordWriter w;
    w.module(0, "m.c").rec(c.kind, 2, 9, c.text);
    Loaded l = load(w);
    ASSERT_EQ(l.exit_status, -1) << c.text << l.out;
    ASSERT_NE(l.sym(9), nullptr) << c.text;
    EXPECT_EQ(visible(l.sym(9)->text), c.stored) << c.text;
  }
}

TEST(UsageNodes, LineOrderAcrossFullNodes) {
  // Uses of one symbol arriving out of order in two files: nodes keep each
  // file's uses together, in line order, a repeated line after the first.
  RecordWriter w;
  w.module(0, "a.c").rec(kRecObjectDef, 10, 1, "v#int");
  for (unsigned line : {20u, 30u, 40u, 50u, 60u, 70u}) w.rec(kRecRead, line, 1);
  w.rec(kRecAssigned, 35, 1);  // into the middle of a full node
  w.rec(kRecRead, 35, 1);  // same line: after the earlier use
  w.rec(kRecRead, 5, 1);   // before everything
  w.module(1, "b.c").rec(kRecRead, 3, 1).rec(kRecAddress, 2, 1);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  std::vector<Use> want = {{0, 5, 4},  {0, 10, 2}, {0, 20, 4}, {0, 30, 4}, {0, 35, 5},
                           {0, 35, 4}, {0, 40, 4}, {0, 50, 4}, {0, 60, 4}, {0, 70, 4},
                           {1, 2, 3},  {1, 3, 4}};
  EXPECT_EQ(uses(l.sym(1)), want);
}

TEST(UsageNodes, FileEnteredTwiceAddsNoRepeatedLine) {
  RecordWriter w;
  w.module(0, "m.c")
      .include(1, 1, "h.h")
      .rec(kRecObjectDef, 4, 5, "x#int")
      .rec(kRecRead, 4, 5)
      .include_end(9, 1)
      .include(2, 1, std::nullopt)  // the same header again, by number
      .rec(kRecRead, 4, 5)
      .rec(kRecRead, 6, 5)
      .include_end(9, 1);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  // Entering the header a second time by its number reuses the entry made the first time, so m.c
  // and h.h remain the two files.
  EXPECT_EQ(l.run->files.size(), 2u);
  EXPECT_EQ(uses(l.sym(5)), (std::vector<Use>{{1, 4, 2}, {1, 4, 4}, {1, 6, 4}}));
}

TEST(Files, ModulesIncludesAndLineSwitches) {
  RecordWriter w;
  w.module(0, "one.c#first module")
      .include(1, 1, "lib.h", true)
      .rec(kRecObjectDef, 2, 3, "in_lib#int")
      .include_end(9, 1)
      .rec(kRecRead, 5, 3)
      .rec(kRecLineFile, 7, 2, "gen.y")
      .rec(kRecRead, 8, 3)
      .module(3, "opts.lnt")
      .rec(kRecRead, 9, 3)  // still in gen.y: .lnt modules are not files
      .include_end(1, 99);  // pop of an empty stack is ignored
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  // Four file numbers appear to be in play, but the .lnt module takes no entry, which leaves
  // one.c, lib.h and gen.y.
  ASSERT_EQ(l.run->files.size(), 3u);
  EXPECT_EQ(l.run->files[0].name, "one.c");
  EXPECT_EQ(l.run->files[0].description, "first module");
  EXPECT_TRUE(l.run->files[1].library);
  EXPECT_EQ(l.run->files[2].name, "gen.y");
  EXPECT_EQ(uses(l.sym(3)), (std::vector<Use>{{1, 2, 2}, {0, 5, 4}, {2, 8, 4}, {2, 9, 4}}));
  // The symbol takes the library mark from lib.h, where it is defined, and its later uses in
  // ordinary files do not remove it.
  EXPECT_TRUE(l.sym(3)->flags & skern2::kSymLibrary);
  EXPECT_EQ(l.out, "..");  // one progress dot per module record
}

TEST(Files, NineteenNestedIncludesAreAcceptedTheTwentiethIsNot) {
  for (int depth : {19, 20}) {
    RecordWriter w;
    w.module(0, "m.c");
    for (int i = 1; i <= depth; ++i) w.include(1, i, "h" + std::to_string(i) + ".h");
    Loaded l = load(w);
    if (depth == 19) {
      EXPECT_EQ(l.exit_status, -1) << l.out;
    } else {
      EXPECT_EQ(l.exit_status, 1);
      EXPECT_NE(l.out.find("\nh19.h at 1: C11:include files too deeply nested\n"), std::string::npos)
          << l.out;
    }
  }
}

TEST(MemberChains, ComposeObjectAndMember) {
  // s.x = 1; then p->q.r read: composed names with the chain's first
  // symbol as container.
  RecordWriter w;
  w.module(0, "m.c")
      .rec(kRecObjectDef, 1, 1, "s#struct S")
      .rec(kRecObjectDef, 2, 2, "x#int")
      .rec(kRecMemberObject, 5, 1)
      .rec(kRecAssigned, 5, 2)
      .rec(kRecObjectDef, 3, 3, "p#struct P *", kLocal)
      .rec(kRecMemberObject, 6, 3, std::nullopt, kLocal)
      .rec(kRecMemberObject, 6, 1)
      .rec(kRecRead, 6, 2);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  // The composed symbol joins the names with dots and takes the type of the last member: s of type
  // struct S and x of type int give "s.x" with type int.
  const SymbolRecord* sx = l.named("s.x");
  ASSERT_NE(sx, nullptr);
  EXPECT_EQ(visible(sx->text), "s.x|int");
  EXPECT_EQ(sx->container, 1u);
  EXPECT_EQ(uses(sx), (std::vector<Use>{{0, 5, 5}}));
  const SymbolRecord* psx = l.named("p.s.x");
  ASSERT_NE(psx, nullptr);
  // The chain starts at p, which is local, and the composed symbol is marked local with it.
  EXPECT_TRUE(psx->flags & skern2::kSymLocal);
  EXPECT_EQ(uses(psx), (std::vector<Use>{{0, 6, 4}}));
  EXPECT_EQ(uses(l.sym(2)), (std::vector<Use>{{0, 2, 2}, {0, 5, 5}, {0, 6, 4}}));
}

TEST(MemberChains, SymbolsWithoutNumberTakePartByName) {
  // Records with number 0 are looked up by their text: a function defined
  // so gets one symbol, and such a symbol can head a member chain.
  RecordWriter w;
  w.module(0, "m.c")
      .rec(kRecFunctionDef, 2, 0, "f#int#void}")
      .rec(kRecMemberObject, 3, 0, "obj#struct T")
      .rec(kRecRead, 3, 4, "field#int")
      .rec(kRecFunctionEnd, 4, 0);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  EXPECT_EQ(l.run->errors, std::vector<std::string>{});
  // The four are f, obj, field and the composed obj.field. The function end, also with number 0,
  // must not create a fifth.
  EXPECT_EQ(l.run->symbols.count(), 4u);
  const SymbolRecord* f = l.named("f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(uses(f), (std::vector<Use>{{0, 2, 0}}));
  const SymbolRecord* composed = l.named("obj.field");
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->container, l.named("obj\x03")->number);
  EXPECT_EQ(uses(l.sym(4)), (std::vector<Use>{{0, 3, 4}}));
  EXPECT_EQ(l.sym(4)->first->function[0], f->number);
}

// The symbol number field of the block-begin record holds a kind, not a symbol. Inside the block
// of kind 81 the array dereference is stored with code 5, as an assignment is; the same record
// after the block end is stored as 4, a plain read.
TEST(MemberChains, DereferenceTakesTheBlocksKind) {
  RecordWriter w;
  w.module(0, "m.c").rec(kRecObjectDef, 1, 1, "a#int *").rec(kRecDerefBegin, 4, 81).rec(kRecArrayDeref, 4, 1).rec(kRecDerefEnd, 4, 0).rec(kRecArrayDeref, 5, 1);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  EXPECT_EQ(uses(l.sym(1)), (std::vector<Use>{{0, 1, 2}, {0, 4, 5}, {0, 5, 4}}));
}

TEST(Members, QualifierNamesTheTag) {
  RecordWriter w;
  w.module(0, "m.c")
      .rec(kRecStructBegin, 1, 1, "Point#")
      .rec(kRecObjectDef, 2, 2, "x#int")
      .rec(kRecStructEnd, 3, 1)
      .rec(kRecEnumBegin, 4, 3, "Color#")
      .rec(kRecObjectDef, 4, 4, "RED#0")
      .rec(kRecEnumEnd, 4, 3);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  // Members of an open body get the kind and name of the tag inserted between their own name and
  // type. The tag also becomes their container.
  EXPECT_EQ(visible(l.sym(2)->text), "x^in struct Point|int");
  EXPECT_EQ(l.sym(2)->container, 1u);
  EXPECT_TRUE(l.sym(1)->flags & skern2::kSymBody);
  EXPECT_EQ(visible(l.sym(4)->text), "RED^in enum Color|0");
  EXPECT_TRUE(l.sym(4)->flags & skern2::kSymMacro);  // enumeration member
}

TEST(Restrictions, LocalsMacrosAndDeclarationsOnly) {
  RecordWriter w;
  w.module(0, "m.c")
      .rec(kRecObjectDef, 1, 1, "loc#int", kLocal)
      .rec(kRecRead, 2, 1, std::nullopt, kLocal)
      .rec(kRecMacroDef, 3, 2, "M#1")
      .rec(kRecMacroUsed, 4, 2)
      .rec(kRecObjectDef, 5, 3, "g#int")
      .rec(kRecAssigned, 6, 3);
  // The three lists are the expected usages of symbols 1, 2 and 3. Bit 0x04 empties the local's
  // list and bit 0x01 the macro's, definitions included. Without usage data the macro loses its
  // definition as well, while the two objects keep theirs.
  struct Case {
    std::uint8_t selection, restrictions;
    std::vector<Use> loc, mac, glob;
  } cases[] = {
      {0x06, 0x00, {{0, 1, 2}, {0, 2, 4}}, {{0, 3, 6}, {0, 4, 7}}, {{0, 5, 2}, {0, 6, 5}}},
      {0x06, 0x04, {}, {{0, 3, 6}, {0, 4, 7}}, {{0, 5, 2}, {0, 6, 5}}},
      {0x06, 0x01, {{0, 1, 2}, {0, 2, 4}}, {}, {{0, 5, 2}, {0, 6, 5}}},
      {0x10, 0x00, {{0, 1, 2}}, {}, {{0, 5, 2}}},  // no usage data: declarations only
  };
  for (const Case& c : cases) {
    Loaded l = load(w, c.selection, c.restrictions);
    ASSERT_EQ(l.exit_status, -1) << l.out;
    EXPECT_EQ(l.run->symbols.count(), 3u);  // the symbols stay in the table
    EXPECT_EQ(uses(l.sym(1)), c.loc) << int(c.restrictions);
    EXPECT_EQ(uses(l.sym(2)), c.mac) << int(c.restrictions);
    EXPECT_EQ(uses(l.sym(3)), c.glob) << int(c.restrictions);
  }
}

TEST(ErrorList, TenDiagnosticsThenTheNoticeAndWarningsStillListed) {
  RecordWriter w;
  w.module(0, "m.c");
  for (unsigned i = 1; i <= 12; ++i) w.message(i, 500 + i, "message " + std::to_string(i));
  w.rec(kRecStructEnd, 20, 0);  // an unmatched struct end: interchange warning
  w.message(21, 999, std::string(200, 'z'));
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  const auto& e = l.run->errors;
  // Ten diagnostics, the notice and the struct-end warning make twelve. Messages 11 and 12 and the
  // one with number 999 are dropped, while the warning is still listed because the limit of ten
  // does not apply to it.
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[0], "U38/501 @ Line 1 in file m.c: message 1");
  EXPECT_EQ(e[9], "U38/510 @ Line 10 in file m.c: message 10");
  EXPECT_EQ(e[10], "listing terminated after 10 errors.");
  EXPECT_EQ(e[11], " D11: INTERNAL ERROR - Underflow of SDEF. ");
  EXPECT_NE(l.out.find("\nD11: INTERNAL ERROR - Underflow of SDEF.\n"
                       "Infile: m.c @ line 20, Code: 35 Symno: 0.\n"),
            std::string::npos)
      << l.out;
}

TEST(ErrorList, WarningsListedAreBounded) {
  RecordWriter w;
  w.module(0, "m.c");
  // Kind 7 is not a valid record, so each one gives a warning and loading goes on.
  for (int i = 0; i < 1500; ++i) w.rec(7, 2, 1);
  Loaded l = load(w);
  ASSERT_EQ(l.exit_status, -1);
  EXPECT_EQ(l.run->errors.size(), 1000u);
  std::size_t shown = 0;
  // Moving one character past each hit keeps the search from finding the same message again.
  for (std::size_t at = 0; (at = l.out.find("interchange error #-26.", at)) != std::string::npos; ++at)
    ++shown;
  EXPECT_EQ(shown, 1500u);  // the console shows them all
}

TEST(ErrorList, DiagnosticTextIsCutTo149AndFileNamesKeepTheirLength) {
  // At 58 characters the path is longer than the 49 allowed for a symbol name, which shows that
  // file names are not cut by that limit.
  const std::string path = "/usr/include/x86_64-linux-gnu/bits/types/struct_timespec.h";
  RecordWriter w;
  w.module(0, "m.c").include(1, 1, path).message(3, 7, std::string(200, 'q'));
  Loaded l = load(w);
  ASSERT_EQ(l.run->errors.size(), 1u);
  EXPECT_EQ(l.run->errors[0], "U38/7 @ Line 3 in file " + path + ": " + std::string(149, 'q'));
  EXPECT_EQ(l.run->files[1].name, path);
}

// Two kinds of trouble are told apart here. Damaged files, overflows and references that cannot be
// resolved end the run with status 1, while invalid kinds and unmatched ends are reported and
// loading continues.
TEST(BadFiles, EndInTheirMessages) {
  // Opens `count` constructs of one record kind and closes none of them. Kinds other than 52, 96
  // and 85 would add nothing. The tags are numbered from 100 to stay clear of symbol 1, which the
  // member chain refers to.
  auto nested = [](unsigned open, unsigned count) {
    RecordWriter w;
    w.module(0, "m.c").rec(kRecObjectDef, 1, 1, "t#int");
    for (unsigned i = 0; i < count; ++i) {
      if (open == 52) w.rec(kRecStructBegin, 2, 100 + i, "T" + std::to_string(i) + "#");
      if (open == 96) w.rec(kRecDerefBegin, 2, 80);
      if (open == 85) w.rec(kRecMemberObject, 2, 1);
    }
    return w;
  };
  // The code in a message is the record's kind word in hexadecimal. For kind 300, which is 0x12C,
  // the record carries a text and the word has 0x8000 added, hence 812C.
  struct Case {
    const char* what;
    RecordWriter w;
    int status;          // -1: loading goes on
    std::string output;  // expected in the console output
  } cases[] = {
      {"wrong signature", RecordWriter(false).raw("\xC0\xFE"), 1,
       "\nU10: 'test.xie' is not a compatible data file\n"},
      {"empty file", RecordWriter(false), 1, "U10: 'test.xie'"},
      {"truncated head", RecordWriter().module(0, "m.c").raw("\x20\x00\x03"), 1,
       "U4:can't read test.xie\n"},
      {"text without NUL", RecordWriter().raw(std::string("\x01\x80\x01\x00\0\0\0\0m.c", 11)), 1,
       "U4:can't read test.xie\n"},
      {"kind above 255", RecordWriter().module(0, "m.c").rec(300, 4, 1, "x#int"), -1,
       "interchange error #-26.\nInfile: m.c @ line 4, Code: 812C Symno: 1.\n"},
      {"invalid kind", RecordWriter().module(0, "m.c").rec(7, 4, 1), -1, "interchange error #-26."},
      {"include of an unknown file", RecordWriter().module(0, "m.c").include(2, 5, std::nullopt),
       1, "\nD11: INTERNAL ERROR - interchange error #11.\n"},
      {"dereference of a kind without class",
       RecordWriter().module(0, "m.c").rec(kRecObjectDef, 1, 1, "a#int").rec(kRecDerefBegin, 2, 99).rec(kRecArrayDeref, 2, 1), 1,
       "interchange error #12."},
      {"use of an unnamed unknown symbol", RecordWriter().module(0, "m.c").rec(kRecRead, 3, 42), -1,
       "interchange error #-15."},
      {"symbol number in the internal range",
       RecordWriter().module(0, "m.c").rec(kRecObjectDef, 3, 0xFFFFFFFDu, "x#int"), 1,
       "\nm.c at 3: B5:symbol table overflow\n"},
      {"forty-one nested bodies", nested(52, 41), 1, "\nU30: Overflow of internal stack #16.\n"},
      {"forty bodies", nested(52, 40), -1, ""},
      {"forty-one nested blocks", nested(96, 41), 1, "\nU30: Overflow of internal stack #27.\n"},
      {"member chain overflow", nested(85, 321), 1, "\nU30: Overflow of internal stack #17.\n"},
      {"unmatched block end", RecordWriter().module(0, "m.c").rec(kRecDerefEnd, 2, 0), -1,
       "Underflow of push_stack.\n"},
      {"unmatched enum end", RecordWriter().module(0, "m.c").rec(kRecEnumEnd, 2, 4), -1,
       "Underflow of ENUM.\n"},
  };
  for (const Case& c : cases) {
    Loaded l = load(c.w);
    EXPECT_EQ(l.exit_status, c.status) << c.what << "\n" << l.out;
    EXPECT_NE(l.out.find(c.output), std::string::npos) << c.what << "\n" << l.out;
  }
}

TEST(BadFiles, CtrlBreakDuringLoadingEndsTheRun) {
  RecordWriter w;
  w.module(0, "m.c").rec(kRecObjectDef, 1, 1, "x#int");
  // Raised before loading starts, so the loader meets it while reading and ends the run. The flag
  // is global to the process and has to be lowered before the second load, which then must finish
  // normally.
  plat::raise_interrupt_flag();
  Loaded l = load(w);
  plat::clear_interrupt();
  EXPECT_EQ(l.exit_status, 1);
  Loaded again = load(w);
  EXPECT_EQ(again.exit_status, -1);
}

// Records what the hierarchy build is told.
struct EventLog : skern2::HierarchyEvents {
  std::vector<std::string> events;
  void file_entered(const skern2::SourceFile& f) override { events.push_back("file " + f.name); }
  // The function number is 0 for a use outside any function body.
  void use(unsigned kind, const SymbolRecord& s, unsigned line, std::uint32_t function) override {
    events.push_back("use " + std::to_string(kind) + " " + std::to_string(s.number) + " @" +
                     std::to_string(line) + " in " + std::to_string(function));
  }
  void structure(unsigned kind, std::uint32_t number, unsigned line) override {
    events.push_back("end " + std::to_string(kind) + " " + std::to_string(number) + " @" +
                     std::to_string(line));
  }
};

TEST(HierarchyEvents, FilesUsesAndStructureReachTheBuild) {
  RecordWriter w;
  w.module(0, "m.c")
      .include(1, 1, "h.h")
      .rec(kRecFunctionDecl, 2, 1, "f#int#void}")
      .include_end(3, 1)
      .rec(kRecFunctionDef, 4, 1)
      .rec(kRecObjectDef, 5, 2, "loc#int", kLocal)
      .rec(kRecMacroDef, 6, 3, "M#1")
      .rec(kRecFunctionEnd, 7, 1);
  // Declared before the Loaded, whose run keeps a pointer to it, so the log is destroyed after the
  // run.
  EventLog log;
  Loaded l = load(w, 0x16, skern::kRestrictLocals, &log);
  ASSERT_EQ(l.exit_status, -1) << l.out;
  EXPECT_EQ(log.events, (std::vector<std::string>{"file m.c", "file h.h", "use 16 1 @2 in 0",
                                                  "file m.c", "use 18 1 @4 in 1", "use 33 3 @6 in 1",
                                                  "end 19 1 @7"}));
}

// The slot depends on the name alone, not on what follows the separator. For "ab" the sum is 97 +
// 256 * 98 = 25185; shifted by 2 and kept to 16 bits it is 35204, which modulo 4409 gives slot
// 4341. The ten-character name is shifted by just 8.
TEST(SymbolTable, NameSlotsAndInternalNumbers) {
  // h = b0 + 256 b1 + 2 (b4 + 256 b5), shifted left by the name length.
  struct Case {
    std::string text;
    std::uint32_t slots, slot;
  } cases[] = {
      {"a", 4409, (97u << 1) % 4409},
      {"ab\x03int", 4409, ((97u + 256u * 98u) << 2) % 65536u % 4409},
      {"abcdefghij", 4409, (((97u + 256u * 98u + 2u * (101u + 256u * 102u)) % 65536u) << 8) % 65536u % 4409},
      {"", 11, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skern2::SymbolTable::name_slot(c.text, c.slots), c.slot) << c.text;

  skern2::SymbolTable t;
  t.init(11, 2);
  for (std::uint32_t n = 1; n <= 30; ++n) t.add(n, "s" + std::to_string(n), 0);
  // Number 0 asks the table to assign a number itself, counting down from 0xFFFFFFFC. The last
  // argument is the container, and equal texts in containers 5 and 6 are two separate symbols.
  SymbolRecord* a = t.add(0, "comp\x03int", 5);
  SymbolRecord* b = t.add(0, "comp\x03int", 6);
  EXPECT_EQ(a->number, 0xFFFFFFFCu);
  EXPECT_EQ(b->number, 0xFFFFFFFBu);
  EXPECT_EQ(t.lowest_internal(), 0xFFFFFFFBu);
  // The internal numbers do not count here, so the highest is still the 30 added above.
  EXPECT_EQ(t.highest_lint(), 30u);
  EXPECT_EQ(t.find_name("comp\x03int", 6), b);
  EXPECT_EQ(t.find_name("comp\x03int", 7), nullptr);
  // With so few slots, many of these lookups have to go past a slot's first two pairs.
  for (std::uint32_t n = 1; n <= 30; ++n) ASSERT_EQ(std::string(t.find_number(n)->text), "s" + std::to_string(n));
  skern2::SymbolTable::Stats st = t.stats();
  EXPECT_EQ(st.entries, 32);
  EXPECT_EQ(st.used_slots, 11u);
  // Thirty numbers in eleven slots put at least three into one of them, more than its two pairs
  // can hold, so at least one chain must have grown.
  EXPECT_GE(st.longest_chain, 2);  // 30 numbers over 11 slots of 2 pairs
}

}  // namespace
