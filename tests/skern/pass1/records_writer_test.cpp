// The usage-record writer: exact bytes, file creation, the header-repeat
// filter, symbol texts and qualifiers, kind remapping, file records,
// messages as records and the close after a fatal message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "messages.h"
#include "options.h"
#include "records.h"
#include "symbol_records.h"
#include "symbols.h"
#include "platform/paths.h"

// Counts the allocations made while `g_counting` is on.
static bool g_counting = false;
static long g_allocations = 0;

// Replaces the global operator new of the whole test program, so allocations inside std::string,
// std::vector and the tested code are counted too. malloc(0) may return null, which would look
// like a failure here, hence at least 1 byte. A real failure must throw, because this form of new
// may not return null.
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace skern1;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// A symbol as the declaration parts leave it.
Symbol make_symbol(const char* name, SymbolKind kind, std::uint32_t number, std::int32_t type = 1) {
  Symbol s{};
  s.name = name;
  s.kind = kind;
  s.number = number;
  s.type = type;
  return s;
}

// Connects a message layer and a record writer in both directions: shown messages reach the writer
// through m.sink, and the writer reports its own failures through m. Settings and position are
// shared, so a test changes a flag or here.line and the next record follows it.
class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() : writer(settings, m) {
    // Each test works in a folder named after itself, so tests run in parallel do not touch each
    // other's files; leftovers of an earlier broken run are removed first.
    dir = fs::temp_directory_path() /
          ("records_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "SKERN000.TMP").string();
    m.out = Channel{nullptr, &out};
    m.err = Channel{nullptr, &out};
    m.sink = &writer;
    m.source = &here;
    writer.position = &here;
    // A fatal end becomes a FatalStop exception, and its exit is noted in exits, so a test can
    // count how often the run was ended.
    stop_by_throwing(m, &exits);
    settings.record_output = true;
    writer.set_file_name(path);
    writer.set_temporary_directory(dir.string());
    symbol_records.hooks.type_text = [](std::string& o, std::int32_t type) {
      o.append(type == 1 ? "int" : "char *");
    };
  }
  // The file is closed first: an open file keeps its folder on Windows.
  ~RecordsTest() override {
    writer.close();
    fs::remove_all(dir);
  }

  // The file's bytes after the writer closed it (output off: a normal end).
  std::string finish() {
    writer.set_output(false);
    writer.close();
    // Binary mode keeps bytes such as 0x0D 0x0A unchanged on Windows. If no file was made, the
    // stream fails to open and the result is empty, so a test that cares must check separately
    // whether the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir;
  std::string path;
  // The order of these members matters: m and settings come before writer, which is built on them,
  // and writer before symbol_records. Members are built in this order and destroyed in reverse, so
  // nothing outlives what it refers to.
  MessageLayer m;
  Pass1Settings settings;
  SourcePosition here;  // the reader's position as the writer sees it
  RecordWriter writer;
  SymbolRecordWriter symbol_records{writer};
  std::string out;
  std::vector<int> exits;
};

TEST_F(RecordsTest, BytesOfAnAutomaticVariableDefinitionAndALaterRead) {
  Symbol count = make_symbol("count", SymbolKind::Auto, 7);
  EXPECT_TRUE(symbol_records.write_symbol_record(kRecObjectDef, count, TagKind::None, 3));
  EXPECT_TRUE(count.published());
  EXPECT_TRUE(symbol_records.write_symbol_record(kRecRead, count, TagKind::None, 12));
  std::string expect = bytes({0xC0, 0xFF, 0x20, 0xC0, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00}) +
                       std::string("count#int", 9) + std::string(1, '\0') +
                       bytes({0x50, 0x00, 0x0C, 0x00, 0x07, 0x00, 0x00, 0x00});
  EXPECT_EQ(finish(), expect);
}

TEST_F(RecordsTest, WritingRecordsAllocatesNothing) {
  FileTable files;
  FileEntry& h = files.enter("h.h");
  here.entry = &h;
  std::vector<Symbol> syms;
  for (std::uint32_t i = 1; i <= 50; ++i) syms.push_back(make_symbol("name_of_a_symbol", SymbolKind::Auto, i));
  writer.write_record(kRecDerefEnd, 0, std::nullopt, 1);  // the file is open, its buffer set
  for (Symbol& s : syms) symbol_records.write_symbol_record(kRecObjectDef, s, TagKind::None, 2);
  g_allocations = 0;
  // Only the writes lie between the two switches; the checks come after counting stops, because
  // the test framework may allocate itself. 100 rounds of 50 symbols make 5000 records, which also
  // shows that none was dropped unnoticed.
  g_counting = true;
  long written = 0;
  for (int round = 0; round < 100; ++round)
    for (Symbol& s : syms) written += symbol_records.write_symbol_record(kRecRead, s, TagKind::None, 3 + round);
  g_counting = false;
  EXPECT_EQ(written, 5000);
  EXPECT_EQ(g_allocations, 0);
}

TEST_F(RecordsTest, FileIsCreatedOnlyByAWrittenRecordAndHeaderFollowsFid) {
  // Nothing written, or only records that output-off drops: no file at all.
  writer.set_output(false);
  EXPECT_FALSE(writer.write_record(kRecDerefEnd, 0));
  writer.set_output(true);
  writer.suppressed = true;
  EXPECT_FALSE(writer.write_record(kRecDerefEnd, 0));
  writer.suppressed = false;
  EXPECT_EQ(finish(), "");
  EXPECT_FALSE(fs::exists(path));

  // Without fid the first byte is the first record's.
  settings.flags[static_cast<int>(Flag::fid)] = 0;
  writer.set_output(true);
  EXPECT_TRUE(writer.write_record(kRecDerefBegin, 81, std::nullopt, 70000));
  // Lines are kept in 16 bits: 70000 - 65536 = 4464 = 0x1170, stored as 0x70 0x11. Number 81 is
  // 0x51 in the first of its four bytes.
  EXPECT_EQ(finish(), bytes({0x60, 0x00, 0x70, 0x11, 0x51, 0x00, 0x00, 0x00}));  // 70000 % 65536
}

TEST_F(RecordsTest, RawRecordLayout) {
  struct Case {
    int kind;
    std::uint32_t number;
    const char* text;  // nullptr: none
    long line;
    std::uint16_t qualifiers;
    std::string expect;
  } cases[] = {
      {kRecIncludeEnd, 2, nullptr, 9, 0, bytes({3, 0, 9, 0, 2, 0, 0, 0})},
      {kRecMessage, 0x01020304, "x", 0xFFFF, 0, bytes({5, 0x80, 0xFF, 0xFF, 4, 3, 2, 1, 'x', 0})},
      {kRecLabelUsed, 300, nullptr, 1, kRecQualL | kRecQualS, bytes({0x81, 0x60, 1, 0, 0x2C, 1, 0, 0})},
      {kRecPublic, 0, "", 65536, 0, bytes({0xA1, 0x80, 0, 0, 0, 0, 0, 0, 0})},
      // A text is cut at an embedded NUL; stray bits of the qualifier argument are dropped.
      {kRecMessage, 1, "ab\0cd", 2, 0x0001, bytes({5, 0x80, 2, 0, 1, 0, 0, 0, 'a', 'b', 0})},
  };
  std::string expect = bytes({0xC0, 0xFF});
  for (const Case& c : cases) {
    // An absent text and an empty one differ: the first leaves 0x8000 clear and adds no byte, the
    // second sets it and writes a lone NUL.
    std::optional<std::string_view> text;
    // The text with the embedded NUL is passed with its full length 5; strlen would stop at 2 and
    // the cut would never be put to the test.
    if (c.text) text = std::string_view(c.text, c.kind == kRecMessage && c.number == 1 ? 5 : std::strlen(c.text));
    EXPECT_TRUE(writer.write_record(c.kind, c.number, text, c.line, c.qualifiers)) << c.kind;
    expect += c.expect;
  }
  EXPECT_EQ(finish(), expect);
}

// A record is dropped when everything holds at once: the file is a header, it was read to its end
// before, the line is marked in lines_recorded, the record has no text, fvh is off, and the kind
// is not an include, #line or tag-end kind. The rows start from the dropped first one and vary one
// condition at a time.
TEST_F(RecordsTest, HeaderRepeatFilter) {
  FileTable files;
  FileEntry& header = files.enter("h.h");
  header.read_to_end = true;
  header.lines_recorded.set(5);
  FileEntry& module = files.enter("m.c");
  module.flags = kFileModule;
  module.read_to_end = true;
  module.lines_recorded.set(5);

  struct Case {
    const char* what;
    FileEntry* file;
    int kind;
    bool text;
    long line;
    bool fvh;
    bool read_to_end;
    bool written;
  } cases[] = {
      {"recorded line of a header read before", &header, kRecRead, false, 5, false, true, false},
      {"other line", &header, kRecRead, false, 6, false, true, true},
      {"record with a text", &header, kRecRead, true, 5, false, true, true},
      {"+fvh", &header, kRecRead, false, 5, true, true, true},
      {"header not yet read to its end", &header, kRecRead, false, 5, false, false, true},
      {"module files are never filtered", &module, kRecRead, false, 5, false, true, true},
      {"include end", &header, kRecIncludeEnd, false, 5, false, true, true},
      {"include start", &header, kRecInclude, false, 5, false, true, true},
      {"library include", &header, kRecLibraryInclude, false, 5, false, true, true},
      {"#line", &header, kRecLineFile, false, 5, false, true, true},
      {"struct end", &header, kRecStructEnd, false, 5, false, true, true},
      {"union end", &header, kRecUnionEnd, false, 5, false, true, true},
      {"class end", &header, kRecClassEnd, false, 5, false, true, true},
      {"enum end", &header, kRecEnumEnd, false, 5, false, true, true},
      {"struct begin", &header, kRecStructBegin, false, 5, false, true, false},
  };
  for (const Case& c : cases) {
    settings.flags[static_cast<int>(Flag::fvh)] = c.fvh;
    header.read_to_end = c.read_to_end;
    here.entry = c.file;
    here.line = c.line;
    std::optional<std::string_view> text;
    if (c.text) text = "t";
    EXPECT_EQ(writer.write_record(c.kind, 1, text), c.written) << c.what;
    EXPECT_EQ(writer.last_written(), c.written) << c.what;
  }
}

// A header included by two modules: its declarations are recorded once,
// its include start and end for both inclusions.
TEST_F(RecordsTest, HeaderIncludedTwiceRecordsItsDeclarationsOnce) {
  for (bool fvh : {false, true}) {
    SCOPED_TRACE(fvh ? "+fvh" : "-fvh");
    fs::remove(path);
    settings.flags[static_cast<int>(Flag::fvh)] = fvh;
    // finish at the end of the previous round switched output off. The file table and the symbol
    // are also made anew per round, so neither read lines nor the published state carry over.
    writer.set_output(true);
    FileTable files;
    FileEntry& mod1 = files.enter("a.c");
    FileEntry& mod2 = files.enter("b.c");
    FileEntry& h = files.enter("h.h");
    mod1.flags = mod2.flags = kFileModule;
    Symbol n = make_symbol("n", SymbolKind::StaticData, 1);
    int decls = 0, uses = 0, starts = 0, ends = 0;

    for (FileEntry* mod : {&mod1, &mod2}) {
      here.entry = mod;
      writer.write_file_record(*mod, FileRecord::Module, 0);
      starts += writer.write_file_record(h, FileRecord::Include, 1);
      here.entry = &h;
      here.line = 4;
      h.lines_current.set(4);  // the reader marks each line it processes
      h.lines_current.set(5);
      decls += symbol_records.write_symbol_record(kRecObjectDecl, n);
      here.line = 5;
      uses += symbol_records.write_symbol_record(kRecTypedefUsed, n);
      h.end_inclusion();
      h.read_to_end = true;
      here.entry = mod;
      ends += writer.write_file_record(h, FileRecord::IncludeEnd, 1);
      here.line = 9;
      uses += symbol_records.write_symbol_record(kRecRead, n);  // module lines are always recorded
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    // With -fvh the header gives one declaration and one use in the first inclusion and none in
    // the second; the two module reads are added, so uses is 1 + 2 = 3. With +fvh it is 2 + 2 = 4.
    EXPECT_EQ(decls, fvh ? 2 : 1);
    EXPECT_EQ(uses, fvh ? 4 : 3);
    finish();
  }
}

TEST_F(RecordsTest, SymbolTexts) {
  // The hooks supply types, parameters and names as fixed texts. The order of the pieces, the #
  // between them and the special cases are the work of symbol_text.
  symbol_records.hooks.return_text = [](std::string& o, const Symbol&) { o.append("int"); };
  symbol_records.hooks.parameter_text = [](std::string& o, const Symbol&) { o.append("(char *, int)"); };
  symbol_records.hooks.template_parameters = [](std::string& o, const Symbol&) { o.append("<class T>"); };
  symbol_records.hooks.anonymous_type = [](std::int32_t type) { return type == 9; };
  symbol_records.hooks.qualified_name = [](std::string& o, const Symbol& s) { o.append("N::").append(s.name); };
  // Byte 1 introduces a code: octal 364 is a parameter, followed by its index, counted from 0 and
  // shown from 1; 367 is ##, 370 is # with an index, 366 a literal byte 1, 373 __FILE__ and 372
  // __DATE__. The s suffix is needed to keep the zero index byte inside the string.
  std::string stored = "(\1\364\0 \1\367 \1\370\1)\1\366\1\373\1\372"s;
  stored.push_back('\1');  // cut off: no code byte
  symbol_records.hooks.macro_replacement = [&](const Symbol&) { return std::string_view(stored); };

  Symbol plain = make_symbol("  x", SymbolKind::StaticData, 1);
  Symbol untyped = make_symbol("y", SymbolKind::StaticData, 1, 0);
  Symbol e = make_symbol("RED", SymbolKind::EnumConstant, 1);
  e.value = -3;
  Symbol label = make_symbol("out", SymbolKind::Label, 1);
  Symbol fn = make_symbol("f", SymbolKind::Function, 1);
  Symbol tfn = make_symbol("g", SymbolKind::FunctionTemplate, 1);
  Symbol tag = make_symbol("S", SymbolKind::Type, 1, 2);
  Symbol anon = make_symbol("", SymbolKind::Type, 1, 2);
  Symbol anon_type = make_symbol("T", SymbolKind::Type, 1, 9);
  Symbol ctemplate = make_symbol("V", SymbolKind::ClassTemplate, 1);
  // A use of this macro gives pre-defined even though the hook has a replacement for it; the
  // replacement appears in the definition record alone.
  Symbol macro = make_symbol("M", SymbolKind::None, 1, 0);

  struct Case {
    int kind;
    const Symbol* sym;
    bool qualifier;
    std::string expect;
  } cases[] = {
      {kRecObjectDef, &plain, false, "x#int"},
      {kRecObjectDef, &untyped, false, "y#Unknown"},
      {kRecRead, &e, false, "RED#-3"},
      {kRecLabelDef, &label, false, "out"},
      {kRecFunctionDef, &fn, false, "f#int#(char *, int)"},
      {kRecTemplateFunctionDef, &tfn, false, "g#<class T>int#(char *, int)"},
      {kRecStructBegin, &tag, false, "S#char *"},
      {kRecStructUsed, &tag, true, "N::S#char *"},
      {kRecStructBegin, &anon, false, "{...}#char *"},
      {kRecUnionBegin, &anon_type, false, "{...}#char *"},
      {kRecClassBegin, &ctemplate, false, "V#template<class T>"},
      {kRecMacroDef, &macro, false,
       std::string("M#(<1> ## #<2>)\\001__FILE____DATE__<Error>")},
      {kRecMacroUsed, &macro, false, "M#pre-defined"},
  };
  for (const Case& c : cases) {
    std::string text;
    symbol_records.symbol_text(text, c.kind, *c.sym, c.qualifier);
    EXPECT_EQ(text, c.expect) << c.kind << " " << c.sym->name;
  }

  std::string odd;
  append_replacement_text(odd, std::string_view("a\1\200b\1\364", 6));
  EXPECT_EQ(odd, "a<Error>b<Error>");  // unknown code; parameter without its index
}

TEST_F(RecordsTest, MacroRecordsCarryTheTextOnce) {
  // A -d macro used twice, then a source macro defined, used and undefined.
  bool pre = false, src = false;
  std::string body = "(\1\364\0+1)"s;
  // The flag is passed by reference and belongs to the macro, not to the writer: the first record
  // with a text sets it, and later records of that macro are then short. Here the first record is
  // a use, so its text is DEBUG#pre-defined.
  EXPECT_TRUE(writer.write_macro_record(kRecMacroUsed, 3, pre, "DEBUG", {}, 1));
  EXPECT_TRUE(pre);
  writer.write_macro_record(kRecMacroUsed, 3, pre, "DEBUG", {}, 2);
  writer.write_macro_record(kRecMacroDef, 4, src, "INC", body, 3);
  writer.write_macro_record(kRecMacroUsed, 4, src, "INC", body, 4);
  writer.write_macro_record(kRecMacroUndef, 4, src, "INC", body, 5);
  EXPECT_EQ(finish(), bytes({0xC0, 0xFF, 112, 0x80, 1, 0, 3, 0, 0, 0}) + "DEBUG#pre-defined\0"s +
                          bytes({112, 0, 2, 0, 3, 0, 0, 0}) +
                          bytes({33, 0x80, 3, 0, 4, 0, 0, 0}) + "INC#(<1>+1)\0"s +
                          bytes({112, 0, 4, 0, 4, 0, 0, 0}) + bytes({36, 0, 5, 0, 4, 0, 0, 0}));
}

TEST_F(RecordsTest, QualifiersAndKindRemapping) {
  Symbol aut = make_symbol("a", SymbolKind::Auto, 1);
  Symbol local_static = make_symbol("s", SymbolKind::StaticData, 1);
  local_static.decl_flags = kDeclStatic | kDeclLocalStatic;
  Symbol file_static = make_symbol("s", SymbolKind::StaticData, 1);
  file_static.decl_flags = kDeclStatic;
  Symbol global = make_symbol("g", SymbolKind::StaticData, 1);
  Symbol member_fn = make_symbol("f", SymbolKind::Function, 1);
  member_fn.member_of = 12;
  Symbol label = make_symbol("l", SymbolKind::Label, 1);
  struct Case {
    int kind;
    const Symbol* sym;
    std::uint16_t expect;
  } cases[] = {
      {kRecObjectDef, &aut, kRecQualL},
      {kRecMacroDef, &aut, 0},  // never L on a macro definition
      {kRecRead, &local_static, kRecQualL | kRecQualS},
      {kRecRead, &file_static, kRecQualS},
      {kRecRead, &global, 0},
      {kRecCall, &member_fn, kRecQualS},
      {kRecLabelDef, &label, kRecQualL},
      {kRecLabelUsed, &global, kRecQualL},
  };
  // The kind can overrule the symbol: a macro definition loses the L of an automatic symbol, and a
  // label use gets L even with a global one.
  for (const Case& c : cases)
    EXPECT_EQ(SymbolRecordWriter::qualifiers_for(c.kind, *c.sym), c.expect) << c.kind;

  // The enum and union tags shift kinds 52, 53, 64 and 65 to numbers of their own, and a class tag
  // does the same when neither of these is given. Other kinds pass unchanged, as 80 does despite
  // the enum tag.
  struct Map {
    int kind;
    TagKind tag;
    bool class_tag;
    int expect;
  } maps[] = {
      {52, TagKind::Enum, false, 144}, {53, TagKind::Enum, false, 145},
      {64, TagKind::Enum, false, 68},  {65, TagKind::Enum, false, 69},
      {52, TagKind::Union, false, 54}, {53, TagKind::Union, false, 55},
      {64, TagKind::Union, false, 66}, {65, TagKind::Union, false, 67},
      {52, TagKind::None, true, 56},   {53, TagKind::None, true, 57},
      {64, TagKind::None, true, 71},   {65, TagKind::None, true, 72},
      {52, TagKind::None, false, 52},  {80, TagKind::Enum, false, 80},
  };
  for (const Map& c : maps)
    EXPECT_EQ(RecordWriter::remap_kind(c.kind, c.tag, c.class_tag), c.expect) << c.kind;

  // The writer applies both: a class tag used, then an enum definition.
  Symbol cls = make_symbol("C", SymbolKind::Type, 3);
  cls.member_flags = kMemberClassTag;
  // Marked published so that the records are short and the bytes below show just the changed
  // kinds: 65 becomes 72 and 52 becomes 144.
  cls.usage_flags = kUsePublished;
  Symbol en = make_symbol("E", SymbolKind::Type, 4);
  en.usage_flags = kUsePublished;
  symbol_records.write_symbol_record(65, cls, TagKind::None, 1);
  symbol_records.write_symbol_record(52, en, TagKind::Enum, 2);
  // Later records of a symbol carry no qualifiers, except L on labels.
  local_static.usage_flags = kUsePublished;
  label.usage_flags = kUsePublished;
  symbol_records.write_symbol_record(kRecRead, local_static, TagKind::None, 3);
  symbol_records.write_symbol_record(kRecLabelUsed, label, TagKind::None, 4);
  EXPECT_EQ(finish(), bytes({0xC0, 0xFF, 72, 0, 1, 0, 3, 0, 0, 0, 144, 0, 2, 0, 4, 0, 0, 0,
                             80, 0, 3, 0, 1, 0, 0, 0, 0x81, 0x40, 4, 0, 1, 0, 0, 0}));
}

TEST_F(RecordsTest, SymbolsMarkedNoRecordsAndUnpublishedAfterADroppedRecord) {
  Symbol quiet = make_symbol("q", SymbolKind::StaticData, 5);
  quiet.decl_flags = kDeclNoRecords;
  EXPECT_FALSE(symbol_records.write_symbol_record(kRecRead, quiet));
  EXPECT_FALSE(quiet.published());
  Symbol td = make_symbol("t", SymbolKind::Type, 6);
  td.member_flags = kMemberTypedefNoRecord;
  EXPECT_FALSE(symbol_records.write_symbol_record(kRecTypedefUsed, td));

  // A record dropped while output is off leaves the text for the next one.
  Symbol s = make_symbol("s", SymbolKind::StaticData, 8);
  writer.set_output(false);
  EXPECT_FALSE(symbol_records.write_symbol_record(kRecRead, s, TagKind::None, 1));
  // published is set by a record that was really written. Were it set here, the text would be lost
  // and a reader of the file would see number 8 without a name.
  EXPECT_FALSE(s.published());
  writer.set_output(true);
  EXPECT_TRUE(symbol_records.write_symbol_record(kRecRead, s, TagKind::None, 1));
  EXPECT_EQ(finish(), bytes({0xC0, 0xFF, 80, 0x80, 1, 0, 8, 0, 0, 0, 's', '#', 'i', 'n', 't', 0}));
}

TEST_F(RecordsTest, FileRecords) {
  FileTable files;
  FileEntry& mod = files.enter("prog.c");
  mod.annotation = "main program";
  FileEntry& h = files.enter("a.h");
  h.directory = "inc";
  FileEntry& lib = files.enter("stdio.h");
  lib.library_header = true;

  // The record number is the file's place in the table, from 0 in order of entry: prog.c 0, a.h 1,
  // stdio.h 2. An annotation follows the name after #, and a directory is joined in front of the
  // name.
  writer.write_file_record(mod, FileRecord::Module, 0);
  writer.write_file_record(h, FileRecord::Include, 1);
  writer.write_file_record(h, FileRecord::IncludeEnd, 1);
  writer.write_file_record(h, FileRecord::Include, 2);  // name only the first time
  writer.write_file_record(lib, FileRecord::Include, 3);
  writer.write_file_record(mod, FileRecord::Module, 0);  // a module: name always
  writer.write_file_record(h, FileRecord::LineSwitch, 4);
  std::string expect = bytes({0xC0, 0xFF}) +
                       bytes({1, 0x80, 0, 0, 0, 0, 0, 0}) + std::string("prog.c#main program\0", 20) +
                       bytes({2, 0x80, 1, 0, 1, 0, 0, 0}) + plat::normalize_path("inc/a.h") + std::string(1, '\0') +
                       bytes({3, 0, 1, 0, 1, 0, 0, 0}) +
                       bytes({2, 0, 2, 0, 1, 0, 0, 0}) +
                       bytes({4, 0x80, 3, 0, 2, 0, 0, 0}) + std::string("stdio.h\0", 8) +
                       bytes({1, 0x80, 0, 0, 0, 0, 0, 0}) + std::string("prog.c#main program\0", 20) +
                       bytes({6, 0, 4, 0, 1, 0, 0, 0});
  EXPECT_EQ(finish(), expect);
}

TEST_F(RecordsTest, ShownMessagesBecomeKindFiveAtTheCurrentLine) {
  here.file = "a.c";
  here.line = 7;
  m.issue(Msg::UndeclaredIdentifier, {"zz"});
  m.main.set(41);
  m.issue(Msg::RedefinitionOfSymbol, {"s"});  // suppressed: not shown, not recorded
  std::string text = "Undeclared identifier (zz)";
  EXPECT_EQ(finish(), bytes({0xC0, 0xFF, 5, 0x80, 7, 0, 40, 0, 0, 0}) + text + std::string(1, '\0'));
}

TEST_F(RecordsTest, FatalEndClosesAndDeletesTheDriverFiles) {
  // The directory given, or the one of the pass-2 option file of -qview.
  for (bool from_qview : {false, true}) {
    SCOPED_TRACE(from_qview ? "from -qview" : "given");
    for (const char* name : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"})
      std::ofstream(dir / name) << "x";
    std::ofstream(dir / "other.TMP") << "x";
    if (from_qview) {
      // Without a given directory the writer must derive it from the path in pass2_argument, whose
      // folder is the same dir.
      writer.set_temporary_directory("");
      settings.has_pass2_argument = true;
      settings.pass2_argument = (dir / "SKERN001.TMP").string();
    }
    settings.record_output = true;
    writer.write_record(kRecDerefEnd, 0, std::nullopt, 1);
    EXPECT_THROW(m.fatal(Msg::UnableOpenModule, {"nofile.c"}), FatalStop);  // output still on
    EXPECT_FALSE(writer.is_open());
    for (const char* name : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"})
      EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "other.TMP"));
  }
  EXPECT_EQ(exits.size(), 2u);
}

TEST_F(RecordsTest, NormalCloseKeepsTheFiles) {
  for (const char* name : {"SKERN001.TMP", "SKERN002.TMP"}) std::ofstream(dir / name) << "x";
  writer.set_temporary_directory(dir.string());
  writer.write_record(kRecDerefEnd, 0, std::nullopt, 1);
  EXPECT_EQ(finish().size(), 10u);
  for (const char* name : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST_F(RecordsTest, UncreatableFileIs315AndNothingFurtherIsWritten) {
  writer.set_file_name((dir / "missing" / "x.tmp").string());
  EXPECT_THROW(writer.write_record(kRecDerefEnd, 0, std::nullopt, 1), FatalStop);
  EXPECT_NE(out.find("Error 315: Can't open file"), std::string::npos) << out;
  // Only the end of the path is compared, as the folder before it varies by system; the closing
  // quote makes sure the name ends there.
  EXPECT_NE(out.find(plat::normalize_path("missing/x.tmp") + "\""), std::string::npos) << out;
  EXPECT_EQ(exits.size(), 1u);
  // A writer that failed stays quiet: no second 315.
  EXPECT_FALSE(writer.write_record(kRecDerefEnd, 0, std::nullopt, 2));
  EXPECT_EQ(exits.size(), 1u);
}

TEST_F(RecordsTest, AFailedWriteIs316AndEndsRecordOutput) {
  // A stream open for reading only: every write fails, as on a full disk.
  for (bool fid : {true, false}) {
    SCOPED_TRACE(fid ? "head" : "record");
    // Cleared per round, otherwise the 316 of the first round would satisfy the checks of the
    // second.
    exits.clear();
    out.clear();
    settings.flags[static_cast<int>(Flag::fid)] = fid;
    std::ofstream(path) << "";
    std::FILE* ro = std::fopen(path.c_str(), "rb");
    ASSERT_NE(ro, nullptr);
    RecordWriter w(settings, m);
    m.sink = &w;
    w.set_temporary_directory(dir.string());
    // With fid the two head bytes are written as soon as the stream is handed over, so the failure
    // comes at once. Without fid nothing is written until the first record.
    if (fid) {
      EXPECT_THROW(w.use_stream(ro, "rec.tmp"), FatalStop);  // the head cannot be written
    } else {
      EXPECT_TRUE(w.use_stream(ro, "rec.tmp"));
      EXPECT_THROW(w.write_record(kRecDerefEnd, 0, std::nullopt, 1), FatalStop);
    }
    EXPECT_NE(out.find("Error 316: Error while writing to file \"rec.tmp\""), std::string::npos) << out;
    EXPECT_EQ(exits.size(), 1u);
    EXPECT_FALSE(w.write_record(kRecDerefEnd, 0, std::nullopt, 2));
    EXPECT_EQ(exits.size(), 1u);  // reported once
    // w ends with this round, so m must not keep pointing at it.
    m.sink = &writer;
  }
}

TEST_F(RecordsTest, ARecordFileThatIsASymbolicLinkIsRefused) {
  fs::path target = dir / "victim";
  std::ofstream(target) << "keep";
  std::error_code ec;
  fs::create_symlink(target, dir / "SKERN000.TMP", ec);
  if (ec) GTEST_SKIP() << "this system's run-time cannot make symbolic links: " << ec.message();
  EXPECT_THROW(writer.write_record(kRecDerefEnd, 0, std::nullopt, 1), FatalStop);
  EXPECT_EQ(exits.size(), 1u);
  std::ifstream in(target);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An ordinary open for writing follows the link and empties the target, so the unchanged content
  // shows that the writer stopped before that.
  EXPECT_EQ(kept, "keep");
}

}  // namespace
