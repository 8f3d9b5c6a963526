// The settings reader: keys of every section, values, errors with their
// locations, blocks, tree characters and the search for the file.
#include "skern/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "capture.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace skern {
namespace {

using testing_support::MessageCapture;

// One run of the reader: the settings, the returned result and the printed text, kept after the
// capture has closed.
struct Parsed {
  Settings s;
  bool ok = false;
  std::string out;
};

// Runs the reader on a text in memory under the name t.how, which therefore begins the located
// messages the tests expect. The capture lives for this call, so its output must be taken before
// returning, and no message or error flag carries over to the next call.
Parsed parse(std::string_view text) {
  MessageCapture cap;
  Parsed p;
  p.ok = parse_settings(text, "t.how", p.s);
  p.out = cap.out();
  return p;
}

const GlobalSettings kDefaults{};

TEST(Settings, DefaultsOfTheGlobalRecord) {
  // One statement is needed, because a text without any is itself an error (A2). Tab width
  // therefore shows 8 here and not its default, 4.
  Parsed p = parse("tab = 8\n");
  ASSERT_TRUE(p.ok) << p.out;
  const GlobalSettings& g = p.s.global;
  EXPECT_EQ(g.tab_width, 8);
  // Bit 0x10 goes with the hierarchy: hierarchy = no turns this 0x12 into 0x02.
  EXPECT_EQ(g.OutputSelection, 0x12);
  // The same bits as the restriction letters c and d together: 0x12 | 0x0A is 0x1A.
  EXPECT_EQ(g.XrefRestrictions, 0x1A);
  // Keeps all eight bits of a character; mask = on makes it 127, which drops the top one.
  EXPECT_EQ(g.mask, 255);
  EXPECT_EQ(g.symbol_capacity, 40000u);
  EXPECT_EQ(g.hash_slots, 4409u);
  EXPECT_EQ(g.bucket_size, -1);
  EXPECT_EQ(g.buffer_sizes, (std::array<std::uint16_t, 3>{2048, 2048, 2048}));
  EXPECT_EQ(g.default_ext, (std::vector<std::string>{"cpp", "c"}));
  EXPECT_TRUE(g.cpp_ext.empty());
  EXPECT_EQ(g.dateformat, "mdy");
  EXPECT_TRUE(g.verbose && g.tri_convert && g.type_data && g.treat_proc_addr_as_call && g.flag_locals);
  EXPECT_FALSE(g.indec_is_use || g.xref_save || g.force_cpp || g.nested_comments || g.screen_output);
  EXPECT_EQ(g.skip_lines, 1);
  EXPECT_EQ(g.name_style, 2);
  EXPECT_FALSE(g.initialize.set || g.cleanup.set || g.footer.set);
  EXPECT_TRUE(p.s.printers.empty());
  EXPECT_TRUE(p.s.environs.empty());
}

TEST(Settings, GlobalKeysSetTheirFields) {
  struct Case {
    const char* text;
    // Takes the record as const, so the auto& of the lambdas below becomes a const reference and a
    // check cannot change what it examines.
    std::function<bool(const GlobalSettings&)> check;
  };
  // A repeated key may replace, add up or collect. The second tmp clears the first. The
  // diagnostics masks are joined, 0x4001 | 2 giving 0x4003, and two hie_trim words give 3. cpp_ext
  // puts the newest first while default_ext keeps the written order, and both cut an extension to
  // three characters, so HPPX becomes hpp. Some keys are checked and then dropped: name_style =
  // dump = 45 leaves the 23 set for xref.
  const Case cases[] = {
      {"TAB = 12", [](auto& g) { return g.tab_width == 12; }},
      {"tab = 0x10", [](auto& g) { return g.tab_width == 16; }},
      {"hierarchy = no", [](auto& g) { return g.OutputSelection == 0x02; }},
      {"hie_file = only", [](auto& g) { return g.OutputSelection == 0x14; }},
      {"xref = no\nhierarchy = yes", [](auto& g) { return g.OutputSelection == 0x14; }},
      {"xref = all", [](auto& g) { return g.XrefRestrictions == 0; }},
      {"xref = limit", [](auto& g) { return g.XrefRestrictions == 0x12; }},
      {"io = video", [](auto& g) { return g.screen_output; }},
      {"io = video\nio = bios", [](auto& g) { return g.screen_output; }},
      {"io = video\nio = device", [](auto& g) { return !g.screen_output; }},
      {"mask = on", [](auto& g) { return g.mask == 127; }},
      {"symbols = 1500", [](auto& g) { return g.symbol_capacity == 1500; }},
      {"comment = nest", [](auto& g) { return g.nested_comments; }},
      {"trigraph = yes\ntri_convert = no", [](auto& g) { return g.trigraph && !g.tri_convert; }},
      {"tmp = /var/tmp rest", [](auto& g) { return g.tmp_dir == plat::normalize_path("/var/tmp"); }},
      {"tmp = /x\ntmp =", [](auto& g) { return g.tmp_dir.empty(); }},
      {"heading = r2", [](auto& g) { return g.heading == 2; }},
      {"call_levels = 3\nhie_levels = 1", [](auto& g) { return g.tab_width == 4; }},
      {"skip = xref = 0", [](auto& g) { return g.skip_lines == 0; }},
      {"skip = summary = 3", [](auto& g) { return g.skip_lines == 1; }},
      {"name_style = xref = 23\nnamestyle = dump = 45", [](auto& g) { return g.name_style == 23; }},
      {"output = Out.LST", [](auto& g) { return g.output == "Out.LST"; }},
      {"output = lists\\x.lst\ntmp = \\tmp", [](auto& g) {
         // A backslash in a file name is turned into the separator of the platform, so the
         // expected path is built from path_separator and not written out.
         const std::string sep(1, plat::path_separator());
         return g.output == "lists" + sep + "x.lst" && g.tmp_dir == sep + "tmp";
       }},
      {"xref_restrict = lm", [](auto& g) { return g.XrefRestrictions == 0x05; }},
      {"xref_restrict = none", [](auto& g) { return g.XrefRestrictions == 0; }},
      {"diagnostics = 0x4001\ndiagnostics = 2\noverride = 16",
       [](auto& g) { return g.diagnostics_mask == 0x4003 && g.override_mask == 16; }},
      {"verbose = skern = no", [](auto& g) { return !g.verbose; }},
      {"verbose = vetch = no", [](auto& g) { return g.verbose; }},
      {"buffersize = 1, 2,3", [](auto& g) { return g.buffer_sizes == std::array<std::uint16_t, 3>{1, 2, 3}; }},
      {"hie_trim = no_macros\nhie_trim = no_vars", [](auto& g) { return g.hie_trim == 3; }},
      {"headers = variable", [](auto& g) { return g.variable_headers; }},
      {"hashtable = 1000, 7", [](auto& g) { return g.hash_slots == 1000 && g.bucket_size == 7; }},
      {"hashtable = 16370", [](auto& g) { return g.hash_slots == 16370 && g.bucket_size == -1; }},
      {"type_data = no\ntreat_proc_addr_as_call = no\nflag_locals = no\nindec_is_use = yes",
       [](auto& g) { return !g.type_data && !g.treat_proc_addr_as_call && !g.flag_locals && g.indec_is_use; }},
      {"xref_save = yes\nforce_cpp = yes", [](auto& g) { return g.xref_save && g.force_cpp; }},
      {"cpp_ext = cxx\ncpp_ext = HPPX", [](auto& g) { return g.cpp_ext == std::vector<std::string>{"hpp", "cxx"}; }},
      {"default_ext = c, cppx , h",
       [](auto& g) { return g.default_ext == std::vector<std::string>{"c", "cpp", "h"}; }},
      {"footer = 'Page end'", [](auto& g) { return g.footer.set && g.footer.bytes == "Page end"; }},
      {"dateformat = YMD", [](auto& g) { return g.dateformat == "ymd"; }},
      {"skern_options = -w2  +fzz   ", [](auto& g) { return g.skern_options == "-w2  +fzz"; }},
      {"initialize = \"\\esc@\"\ncleanup = '\\27E'",
       [](auto& g) { return g.initialize.bytes == "\x1b@" && g.cleanup.bytes == "\x1b" "E"; }},
      // Keys of the other tools of the family are accepted and dropped.
      {"index = yes\nbraces = 3\nedge = x\ncom_w_code = 5\ndictionary_sort =\ntmark3 =",
       [](auto& g) { return g.tab_width == 4; }},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_TRUE(p.ok) << c.text << "\n" << p.out;
    // Silence is checked as well as success: a key that is accepted and dropped must not print
    // anything either.
    EXPECT_EQ(p.out, "") << c.text;
    EXPECT_TRUE(c.check(p.s.global)) << c.text;
  }
}

TEST(Settings, ErrorsAreReportedWithLineAndFallBack) {
  struct Case {
    const char* text;
    const char* message;
    std::function<bool(const GlobalSettings&)> check;
  };
  // For cases where the message matters and the value left behind is not examined.
  auto any = [](const GlobalSettings&) { return true; };
  // A refused value does not simply leave the old one. After tab = 8, a bad tab goes back to the
  // default 4. A bad bucket size keeps the 100 slots read before it, and a short buffersize list
  // sets the three sizes to 0. In xref_restrict = lq the l still counts and leaves 0x04, although
  // q is an error.
  const Case cases[] = {
      {"tab = 30", "A7:illegal value for TAB=nn", [](auto& g) { return g.tab_width == 4; }},
      {"tab = 8\ntab = x", "A7:illegal value for TAB=nn", [](auto& g) { return g.tab_width == 4; }},
      {"symbols = 1499", "A8:illegal symbol table size", [](auto& g) { return g.symbol_capacity == 40000; }},
      {"hashtable = 10", "A15:illegal value for HASHTABLE", [](auto& g) { return g.hash_slots == 4409; }},
      {"hashtable = 100, -2", "A15:illegal value for HASHTABLE (bucket size)",
       [](auto& g) { return g.hash_slots == 100 && g.bucket_size == -1; }},
      {"dateformat = md", "A15:illegal value for DATEFORMAT", [](auto& g) { return g.dateformat == "mdy"; }},
      {"dateformat = mdx", "A15:illegal value for DATEFORMAT", any},
      {"buffersize = 1,2", "A7:illegal value for BUFFERSIZE=nn",
       [](auto& g) { return g.buffer_sizes == std::array<std::uint16_t, 3>{0, 0, 0}; }},
      {"buffersize = 1 ,2,3", "A7:illegal value for BUFFERSIZE=nn", any},
      {"call_levels = 0", "A15:illegal value for CALL_LEVELS", any},
      {"hie_levels = x", "A15:illegal value for HIE_LEVELS", any},
      {"skip = list = 1", "A15:illegal value for SKIP", any},
      {"skip = xref = -1", "A15:illegal value for SKIP", [](auto& g) { return g.skip_lines == 1; }},
      {"name_style = xref = 16", "A15:illegal value for NAME_STYLE", [](auto& g) { return g.name_style == 2; }},
      {"diagnostics = zz", "A15:illegal value for DIAGNOSTICS", any},
      {"override = -", "A15:illegal value for OVERRIDE", any},
      {"= 5", "A4:the line should start with an identifier like WIDTH", any},
      {"\"tab\" = 5", "A4:the line should start with an identifier like WIDTH", any},
      {"widht = 80", "A5:unknown or unexpected identifier", any},
      {"hierarchy = maybe", "A5:unknown or unexpected identifier", any},
      {"verbose = lint = yes", "A5:unknown or unexpected identifier", any},
      {"xref_restrict = lq", "A5:unknown or unexpected identifier",
       [](auto& g) { return g.XrefRestrictions == 0x04; }},
      {"tab 8", "A6:missing '='", any},
      {"tab == 8", "A6:missing '='", any},
      {"tab", "A3:end-of-line reached too soon", any},
      {"index =", "A3:end-of-line reached too soon", any},
      {"output =", "A3:end-of-line reached too soon", any},
      {"width = 80", "A18: identifier in wrong section of talmond.how", any},
      {"prep_var = X", "A18: identifier in wrong section of talmond.how", any},
      {"footer = Page", "A13:missing initial ' or \"", [](auto& g) { return g.footer.bytes.empty(); }},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    std::string last_line = c.text;
    size_t nl = last_line.rfind('\n');
    unsigned line = 1;
    // Counted over the whole text, so this must come before the next step cuts last_line down;
    // after it the result would be 1 for each case.
    for (char ch : last_line) line += ch == '\n';
    if (nl != std::string::npos) last_line = last_line.substr(nl + 1);
    EXPECT_EQ(p.out, "t.how at " + std::to_string(line) + ": " + c.message + "\n  " + last_line + "\n") << c.text;
    EXPECT_TRUE(c.check(p.s.global)) << c.text;
  }
}

TEST(Settings, ReadingGoesOnAfterAnErrorAndCountsEveryLine) {
  Parsed p = parse(
      "; settings for the test\n"
      "\n"
      "tab = 99\n"
      "   // a comment line\n"
      "/* a comment\n"
      "   over lines */ widht = 1\n"
      "symbols = 2000 /* trailing comment\n"
      "   goes on */\n"
      "skern_options = -a \\\n"
      "  -b \\\n"
      "  -c\n"
      "xref_save = \\\n"
      "   maybe\n"
      "force_cpp = yes\n");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.out,
            "t.how at 3: A7:illegal value for TAB=nn\n  tab = 99\n"
            "t.how at 6: A5:unknown or unexpected identifier\n  over lines */ widht = 1\n"
            "t.how at 13: A5:unknown or unexpected identifier\n     maybe\n");
  EXPECT_EQ(p.s.global.symbol_capacity, 2000u);
  // A continuation drops the backslash and the line end but keeps the blanks on both sides: one
  // before the backslash and two at the start of the next line make three.
  EXPECT_EQ(p.s.global.skern_options, "-a   -b   -c");
  EXPECT_TRUE(p.s.global.force_cpp);
}

TEST(Settings, CommentsNestOnlyWhenNestedCommentsAreOn) {
  // Without nesting the first */ ends the comment, so `x */` is a statement.
  Parsed flat = parse("/* a /* b */ x */\ntab = 6\n");
  EXPECT_EQ(flat.out, "t.how at 1: A5:unknown or unexpected identifier\n  /* a /* b */ x */\n");
  Parsed nested = parse("comments = nest\n/* a /* b */ x */\ntab = 6\n");
  EXPECT_TRUE(nested.ok) << nested.out;
  EXPECT_EQ(nested.s.global.tab_width, 6);
}

TEST(Settings, AFileWithoutStatementsGivesA2) {
  Parsed p = parse("; only\n// comments\n/* here */\n");
  EXPECT_FALSE(p.ok);
  // Comments do not count as statements, and the error is placed at the last line read.
  EXPECT_EQ(p.out, "t.how at 3: A2:end-of-file reached too soon\n");
  EXPECT_EQ(parse("").out, "t.how at 0: A2:end-of-file reached too soon\n");
}

TEST(Settings, LinesAreCleanedBeforeReading) {
  struct Case {
    // A std::string and not a char pointer, because one case has a NUL inside. That case gives its
    // length, 22, since a plain literal would be cut at the NUL.
    std::string text;
    const char* options;
  };
  // Blanks are trimmed at the ends of a value and kept inside it, so the tab between -a and -b
  // survives. In the last case mask = on has to come first, as it changes how the bytes of the
  // following line are read.
  const Case cases[] = {
      {"skern_options = -a\r\n", "-a"},
      {"skern_options = -a\r", "-a"},  // a CR without a newline is a blank
      {std::string("skern_options\x01=\x02-a\0-b\n", 22), "-a -b"},  // control characters and NUL are blanks
      {"\tskern_options\t=\t-a\t-b", "-a\t-b"},
      {"\f   \nskern_options = -f", "-f"},  // a form-feed line is a blank line
      {"mask = on\nskern_options = \xAD\xE1\n", "-a"},  // 0xAD & 127 is '-', 0xE1 & 127 is 'a'
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_TRUE(p.ok) << p.out;
    EXPECT_EQ(p.s.global.skern_options, c.options);
  }
}

TEST(Settings, LongLinesAreSplitAt599Characters) {
  // 599 characters make the first line; the rest is a line of its own.
  std::string value(700, 'x');
  Parsed p = parse("skern_options = " + value + "\n");
  // The key, the equals sign and the two blanks take 16 characters, so 599 - 16 = 583 of the 700 x
  // fit on the first line.
  EXPECT_EQ(p.s.global.skern_options, std::string(599 - 16, 'x'));
  std::string rest(700 - (599 - 16), 'x');
  EXPECT_EQ(p.out, "t.how at 2: A5:unknown or unexpected identifier\n  " + rest + "\n");
}

TEST(CharSequence, EscapesGiveTheirBytes) {
  struct Case {
    const char* value;
    // Holds its length, so an expected NUL does not end the comparison early.
    std::string bytes;
  };
  // The raw strings hand the backslashes to the reader untouched. Digits are decimal unless an o
  // follows: \27 and \33o are both 27, and \65d and \101o are both 65, the letter A. A backslash
  // before a character without a meaning of its own is dropped, so \q gives q. The other kind of
  // quote is an ordinary character, and a missing closing quote is accepted. "\x1b" "AA" is
  // written in two pieces because a single literal would take the A's as further hex digits.
  const Case cases[] = {
      {R"("\27[0m")", "\x1b[0m"},
      {R"("\esc[0m")", "\x1b[0m"},
      {R"('\33o[0m')", "\x1b[0m"},
      {R"("\ESC\65d\101o")", "\x1b" "AA"},
      {R"("\bs\LF\ff\Cr\so\si")", "\x08\x0a\x0c\x0d\x0e\x0f"},
      {R"("\dc1\dc2\DC3\dc4x")", "\x11\x12\x13\x14x"},
      {R"("a\"b\\c\q")", "a\"b\\cq"},
      {R"("\300")", "\x2c"},                     // one byte: 300 & 255
      {R"('it"s')", "it\"s"},
      {R"("unterminated)", "unterminated"},
      {R"("a\0b")", std::string("a\0b", 3)},    // counted sequences keep NUL
  };
  for (const Case& c : cases) {
    Parsed p = parse(std::string("initialize = ") + c.value);
    EXPECT_TRUE(p.ok) << c.value << p.out;
    EXPECT_EQ(p.s.global.initialize.bytes, c.bytes) << c.value;
  }
  // A plain sequence ends at its first NUL.
  EXPECT_EQ(parse(R"(footer = "a\0b")").s.global.footer.bytes, "a");
}

TEST(CharSequence, MoreThan256CharactersGiveA14AndAreCut) {
  std::string text = "initialize = \"" + std::string(256, 'a') + "\"";
  Parsed fits = parse(text);
  EXPECT_TRUE(fits.ok);
  EXPECT_EQ(fits.s.global.initialize.bytes.size(), 256u);
  // 250 a and 10 b make 260 characters. The first 256 are kept, so 6 of the b remain, even though
  // the line counts as an error.
  Parsed over = parse("initialize = \"" + std::string(250, 'a') + std::string(10, 'b') + "\"");
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.s.global.initialize.bytes, std::string(250, 'a') + std::string(6, 'b'));
  // Just the first line is compared; the second would echo the long statement.
  EXPECT_EQ(over.out.substr(0, over.out.find('\n')), "t.how at 1: A14:character sequence specification is too long");
}

TEST(PrinterBlock, KeysAndDefaults) {
  Parsed p = parse(
      "tab = 3\n"
      "printer Laser\n"
      "  setup = \"\\esc E\"\n"
      "  reset = \"\\27\\0\"\n"
      "  output = /dev/lp0\n"
      "  footer = \"-- page --\"\n"
      "  bold_on = '\\esc(s3B'\n"
      "  style2_off = '\\esc(s0B'\n"
      "  italics_on = 'i'\n"
      "  bolditalics_off = 'x'\n"
      "  comments_style = italics\n"
      "  keyword_style = bolditalic\n"
      "  linepp = 66\n"
      "  formlength = 72\n"
      "  width = 132\n"
      "  left_margin = 2\n"
      "  top_margin = 6\n"
      "  ibm = no\n"
      "  sk2ab_init = no\n"
      "  heading = r1\n"
      "  spool = lpr\n"
      "option plain\n");
  ASSERT_TRUE(p.ok) << p.out;
  // Both headers open a printer block: the first begins with printer, the second with option.
  ASSERT_EQ(p.s.printers.size(), 2u);
  const PrinterBlock& b = p.s.printers[0];
  // Block names are stored in lower case.
  EXPECT_EQ(b.name, "laser");
  EXPECT_EQ(b.setup.bytes, "\x1b E");
  // The length is given because the reset sequence ends in a NUL that must be kept.
  EXPECT_EQ(b.reset.bytes, std::string("\x1b\0", 2));
  EXPECT_EQ(b.output, plat::normalize_path("/dev/lp0"));
  EXPECT_EQ(b.footer.bytes, "-- page --");
  // Bold, written bold_on or style2_off, is style 2, italics is style 1 and bold italics style 3.
  // The same numbers come back in comment_style and keyword_style below.
  EXPECT_EQ(b.styles[kStyle2On].bytes, "\x1b(s3B");
  EXPECT_EQ(b.styles[kStyle2Off].bytes, "\x1b(s0B");
  EXPECT_EQ(b.styles[kStyle1On].bytes, "i");
  EXPECT_EQ(b.styles[kStyle3Off].bytes, "x");
  // An off sequence without its on partner is stored alone; the on side stays unset.
  EXPECT_FALSE(b.styles[kStyle3On].set);
  EXPECT_EQ(b.comment_style, 1);
  EXPECT_EQ(b.keyword_style, 3);
  EXPECT_EQ(b.lines_per_page, 60);  // 66 minus the top margin
  EXPECT_EQ(b.form_length, 72);
  EXPECT_EQ(b.width, 130);          // 132 minus the left margin
  EXPECT_EQ(b.left_margin, 2);
  EXPECT_EQ(b.top_margin, 6);
  // 0 is a written no, while the second block, which does not mention ibm, holds -1. Code that
  // reads the field has to tell the three states apart.
  EXPECT_EQ(b.ibm, 0);
  EXPECT_FALSE(b.sk2ab_init);
  EXPECT_EQ(b.heading, 1);
  EXPECT_FALSE(b.postscript);
  // A block with no keys of its own: nothing set for the first printer carries over into it.
  const PrinterBlock& d = p.s.printers[1];
  EXPECT_EQ(d.name, "plain");
  EXPECT_EQ(d.width, 78);
  EXPECT_EQ(d.lines_per_page, 60);
  EXPECT_EQ(d.comment_style, 32);
  EXPECT_EQ(d.ibm, -1);
  EXPECT_EQ(d.heading, -1);
  EXPECT_TRUE(d.sk2ab_init);
  // A global key given before the first block keeps its value whatever the blocks contain.
  EXPECT_EQ(p.s.global.tab_width, 3);
}

TEST(PrinterBlock, ValueErrorsAndTheEndOfBlockCheck) {
  struct Case {
    const char* keys;
    const char* message;  // "" for none
    std::int16_t width, lines;
  };
  // Margins are taken off when the block ends, and what remains must be at least 70 wide and 10
  // lines long. 80 - 10 = 70 and 19 - 9 = 10 just pass; 79 - 10 = 69 and 18 - 9 = 9 fail. A
  // failing block gets width 70 and 60 lines, so the linepp case also loses its good width of 78.
  // A value refused at its own line leaves the defaults, 78 and 60.
  const Case cases[] = {
      {"width = 80", "", 80, 60},
      {"width = 78\nleft_margin = 10", "A12: illegal value--margin less than zero or exceeds page dimensions", 70, 60},
      {"width = 79\nleft_margin = 10", "A12: illegal value--margin less than zero or exceeds page dimensions", 70, 60},
      {"width = 80\nleft_margin = 10\nlinepp = 19\ntop_margin = 9", "", 70, 10},
      {"linepp = 18\ntop_margin = 9", "A12: illegal value--margin less than zero or exceeds page dimensions", 70, 60},
      {"width = 69", "A11:illegal value for WIDTH", 78, 60},
      {"width = 16001", "A11:illegal value for WIDTH", 78, 60},
      {"linepp = 9", "A10:illegal value for LINEPP", 78, 60},
      {"left_margin = -1", "A12: illegal value--margin less than zero or exceeds page dimensions", 78, 60},
      {"formlength = x", "A15:illegal value for FORMLENGTH", 78, 60},
      {"comment_style = fancy", "A5:unknown or unexpected identifier", 78, 60},
      {"tab = 4", "A18: identifier in wrong section of talmond.how", 78, 60},
      {"model = large", "A5:unknown or unexpected identifier", 78, 60},
  };
  // The end of the text closes the block as a following header does, so the margin check also runs
  // for these single blocks.
  for (const Case& c : cases) {
    Parsed p = parse(std::string("printer p\n") + c.keys + "\n");
    // A wrong key does not remove its block.
    ASSERT_EQ(p.s.printers.size(), 1u);
    EXPECT_EQ(p.s.printers[0].width, c.width) << c.keys;
    EXPECT_EQ(p.s.printers[0].lines_per_page, c.lines) << c.keys;
    if (*c.message == 0) {
      EXPECT_TRUE(p.ok) << p.out;
      continue;
    }
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.out.find(c.message), std::string::npos) << c.keys << "\n" << p.out;
  }
  // The end-of-block check is reported at the line that ends the block.
  Parsed p = parse("printer a\nleft_margin = 20\nprinter b\n");
  EXPECT_EQ(p.out, "t.how at 3: A12: illegal value--margin less than zero or exceeds page dimensions\n  printer b\n");
  // The failed check also resets the margin, so the replacement width is not narrowed again.
  EXPECT_EQ(p.s.printers[0].left_margin, 0);
}

TEST(PrinterBlock, PostscriptForms) {
  struct Case {
    const char* keys;
    // False when the block must end up without PostScript settings, as after a yes followed by a
    // no; expected is then not looked at.
    bool present;
    PostScriptSettings expected;
  };
  PostScriptSettings defaults;
  PostScriptSettings landscape = defaults;
  landscape.landscape = 1;
  PostScriptSettings no_boxes = defaults;
  no_boxes.boxes = 0;
  // The list form gives four values in a fixed order: top position, x, font size, and yo. The
  // fields it does not name keep their defaults.
  PostScriptSettings list;
  list.ytop = "700";
  list.x = "30";
  list.font_size = "10";
  list.yo = "11";
  PostScriptSettings list_trailer = list;
  list_trailer.trailer = "showpage\n";
  PostScriptSettings list_landscape = list;
  list_landscape.landscape = 1;
  // After the four values may come a quoted trailer, whose \lf becomes a newline, or a comment
  // beginning with a semicolon. A list does not start the record afresh: the landscape set on the
  // line before is still there.
  const Case cases[] = {
      {"postscript = yes", true, defaults},
      {"postscript = portrait", true, defaults},
      {"postscript = landscape", true, landscape},
      {"postscript = boxes = no", true, no_boxes},
      {"postscript = yes\npostscript = no", false, {}},
      {"postscript = 700 30 10 11", true, list},
      {"postscript = 700 30 10 11 ; a comment", true, list},
      {"postscript = 700 30 10 11 \"showpage\\lf\"", true, list_trailer},
      {"postscript = landscape\npostscript = 700 30 10 11", true, list_landscape},
  };
  for (const Case& c : cases) {
    Parsed p = parse(std::string("printer ps\n") + c.keys + "\n");
    EXPECT_TRUE(p.ok) << c.keys << "\n" << p.out;
    const auto& ps = p.s.printers[0].postscript;
    // An ASSERT, because the comparisons below depend on the presence being right.
    ASSERT_EQ(ps.has_value(), c.present) << c.keys;
    if (!ps) continue;
    EXPECT_EQ(ps->ytop, c.expected.ytop) << c.keys;
    EXPECT_EQ(ps->x, c.expected.x) << c.keys;
    EXPECT_EQ(ps->font_size, c.expected.font_size) << c.keys;
    EXPECT_EQ(ps->yo, c.expected.yo) << c.keys;
    EXPECT_EQ(ps->trailer, c.expected.trailer) << c.keys;
    EXPECT_EQ(ps->boxes, c.expected.boxes) << c.keys;
    EXPECT_EQ(ps->landscape, c.expected.landscape) << c.keys;
  }
  Parsed few = parse("printer ps\npostscript = 700 36 12\n");
  // Three values where four are needed: the error is reported and the block is left without
  // PostScript settings, not with half a list.
  EXPECT_EQ(few.out, "t.how at 2: A16:Missing values in postscript initializer\n  postscript = 700 36 12\n");
  EXPECT_FALSE(few.s.printers[0].postscript);
  // The paper: A4 unless the block names another; an unknown one is A5.
  EXPECT_EQ(parse("printer ps\n").s.printers[0].paper, kDefaultPaper);
  // paper is an index into kPaperSizes, so the name is looked up there.
  EXPECT_STREQ(kPaperSizes[parse("printer ps\npaper = letter\n").s.printers[0].paper].name, "letter");
  Parsed b5 = parse("printer ps\npaper = b5\n");
  EXPECT_EQ(b5.out, "t.how at 2: A5:unknown or unexpected identifier\n  paper = b5\n");
  // The refused name leaves the index at its default, so it still points at a valid paper.
  EXPECT_EQ(b5.s.printers[0].paper, kDefaultPaper);
}

TEST(EnvironBlock, KeysAndDefaults) {
  Parsed p = parse(
      "environ MSC6\n"
      "  compiler = msc\n"
      "  model = huge\n"
      "  prep_var = M_I86\n"
      "  prep_var = Ver = 600\n"
      "  keyword = __far\n"
      "  keyword = *msKeys\n"
      "  inc_var = INCLUDE\n"
      "  inc_dir = /usr/inc;/opt/inc\n"
      "  libdir = /usr/inc\n"
      "  qpath = \"cpV\"\n"
      "  abpath = 'p'\n"
      "  libclass = angle, ansi\n"
      "  comments = nonest\n"
      "  prep = yes\n"
      "  list_fcond = no\n"
      "  skern_options = -w3 -e715\n"
      "environ other\n"
      "  comment = nest\n");
  ASSERT_TRUE(p.ok) << p.out;
  ASSERT_EQ(p.s.environs.size(), 2u);
  const EnvironBlock& e = p.s.environs[0];
  EXPECT_EQ(e.name, "msc6");
  EXPECT_EQ(e.compiler, "msc");
  // huge has no value of its own here and is stored as large.
  EXPECT_EQ(e.model, kModelLarge);
  using Def = std::pair<std::string, std::string>;
  // A name without a value is defined as 1. In Ver = 600 the second equals sign parts the name
  // from its value.
  EXPECT_EQ(e.prep_vars, (std::vector<Def>{{"Ver", "600"}, {"M_I86", "1"}}));  // newest first
  // Newest first as well. A keyword beginning with * is cut to the star and two letters, so
  // *msKeys becomes *ms, while __far is kept whole.
  EXPECT_EQ(e.keywords, (std::vector<std::string>{"*ms", "__far"}));
  EXPECT_EQ(e.ipath_var, "INCLUDE");
  EXPECT_EQ(e.inc_dir, "/usr/inc;/opt/inc");
  // libdir is stored in stdhdr, apart from inc_dir, even when both name the same folder.
  EXPECT_EQ(e.stdhdr, "/usr/inc");
  // The search letters are put into lower case and keep their order.
  EXPECT_EQ(e.qpath, "cpv");
  EXPECT_EQ(e.abpath, "p");
  // The listed classes are joined as bits. The second block, which lists none, holds -1 and not 0.
  EXPECT_EQ(e.libclass, kLibAngle | kLibAnsi);
  EXPECT_EQ(e.comments, 'n');
  EXPECT_EQ(e.prep, 'y');
  EXPECT_EQ(e.list_fcond, 'n');
  // 0 marks a choice that was not written, as opposed to 'y' or 'n'.
  EXPECT_EQ(e.list_include, 0);
  EXPECT_EQ(e.skern_options, "-w3 -e715");
  const EnvironBlock& o = p.s.environs[1];
  // comment and comments are the same key; nest is stored as 'y' and nonest as 'n'.
  EXPECT_EQ(o.comments, 'y');
  EXPECT_EQ(o.model, kModelSmall);
  EXPECT_EQ(o.libclass, -1);
  EXPECT_TRUE(o.compiler.empty());
}

TEST(EnvironBlock, ValueErrors) {
  struct Case {
    const char* keys;
    const char* message;
  };
  // A search pattern is refused for an unknown letter, as the x in cx, and for a repeated one, as
  // the second c in cpvc. Not every key from elsewhere gets the wrong-section message: footer
  // gives A18, but width is simply unknown in this kind of block.
  const Case cases[] = {
      {"compiler = gcc", "A5:unknown or unexpected identifier"},
      {"model = tiny", "A5:unknown or unexpected identifier"},
      {"libclass = angle, local", "A5:unknown or unexpected identifier"},
      {"qpath = \"cx\"", "A1:illegal include file search pattern"},
      {"qpath = \"cpvc\"", "A1:illegal include file search pattern"},
      {"abpath = cp", "A1:illegal include file search pattern"},
      {"prep = maybe", "A5:unknown or unexpected identifier"},
      {"width = 80", "A5:unknown or unexpected identifier"},
      {"footer = 'x'", "A18: identifier in wrong section of talmond.how"},
      {"prep_var =", "A3:end-of-line reached too soon"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(std::string("environ e\n") + c.keys + "\n");
    EXPECT_FALSE(p.ok) << c.keys;
    EXPECT_EQ(p.out, std::string("t.how at 2: ") + c.message + "\n  " + c.keys + "\n");
  }
}

TEST(Blocks, HeadersAndLookupByPrefix) {
  Parsed p = parse(
      "printer laser\nwidth = 90\n"
      "printer LaserJet\nwidth = 100\n"
      "environ bc\nenviron bcx\n");
  ASSERT_TRUE(p.ok) << p.out;
  struct Case {
    const char* prefix;
    const char* printer;  // nullptr: none
  };
  // The wanted name has to be the beginning of a block's name, with case ignored, and the first
  // match in file order wins. laser and l fit both printers and give the first, while laserj fits
  // laserjet alone. Swapping the two blocks would change the answer for l.
  const Case cases[] = {{"laser", "laser"}, {"LASER", "laser"}, {"l", "laser"},
                        {"laserj", "laserjet"}, {"", "laser"}, {"ink", nullptr}};
  for (const Case& c : cases) {
    const PrinterBlock* b = find_printer(p.s, c.prefix);
    if (c.printer == nullptr) {
      EXPECT_EQ(b, nullptr) << c.prefix;
    } else {
      // Stops the test before b is used, since a failed lookup returns a null pointer.
      ASSERT_NE(b, nullptr) << c.prefix;
      EXPECT_EQ(b->name, c.printer);
    }
  }
  EXPECT_EQ(find_environ(p.s, "BC")->name, "bc");
  // bc comes first in the file but does not begin with bcx, so the search goes on to the second
  // block.
  EXPECT_EQ(find_environ(p.s, "bcx")->name, "bcx");
  EXPECT_EQ(find_environ(p.s, "msc"), nullptr);

  Parsed nameless = parse("printer\nwidth = 90\n");
  EXPECT_EQ(nameless.out, "t.how at 1: A9:missing name for PRINTER or ENVIRON block\n  printer\n");
  // The block is opened despite the missing name, so the width that follows goes into it and does
  // not cause a second error.
  ASSERT_EQ(nameless.s.printers.size(), 1u);
  EXPECT_EQ(nameless.s.printers[0].width, 90);
}

TEST(TreeChars, IbmFillsAllAndTheEndOfFileCompletesTheRest) {
  Parsed ibm = parse("ibm = yes\n");
  const unsigned char kLineDrawing[] = {0xDA, 0xC0, 0xC4, 0xB3, 0xC3, 0xC9, 0xC8, 0xCD, 0xBA, 0xCC, 0x26,
                                        0xCD, 0x3E, 0xC6, 0xD4, 0xB3, 0xC4, 0xC3, 0xC0, 0xB3, 0xC4};
  // Compares one-byte strings in index order. The cast is needed because most of these values do
  // not fit a signed char.
  for (int i = 0; i < kTreeCharCount; ++i)
    EXPECT_EQ(ibm.s.global.tree_chars[i], std::string(1, static_cast<char>(kLineDrawing[i]))) << i;
  Parsed plain = parse("ibm = no\n");
  std::string joined;
  for (const std::string& c : plain.s.global.tree_chars) joined += c;
  // Joined in index order, this compares the whole plain set at once: 21 entries of one character.
  EXPECT_EQ(joined, "/\\-||/\\=!!&=>|\\|-|\\|-");

  // No ibm key here, so the entries not given are completed when the text ends. An entry may be
  // longer than one character, as the |- for mid.
  Parsed partial = parse("dul = '+'\nmid = \"|-\"\nvert = ''\ntmark1 = '>'\n");
  ASSERT_TRUE(partial.ok) << partial.out;
  const auto& t = partial.s.global.tree_chars;
  EXPECT_EQ(t[kTreeUl], "+");      // from its double counterpart
  EXPECT_EQ(t[kTreeDmid], "|-");   // from its single counterpart
  EXPECT_EQ(t[kTreeVert], "");     // given, though empty
  EXPECT_EQ(t[kTreeDvert], "");
  EXPECT_EQ(t[kTreeCollision], "&");
  EXPECT_EQ(t[kTreeTmark1], ">");
  // Neither horiz nor its double form was given, so there is nothing to copy and a blank is used,
  // not the dash of the ibm = no set.
  EXPECT_EQ(t[kTreeHoriz], " ");
  EXPECT_EQ(t[kTreeOhoriz], " ");
}

TEST(Helpers, CompilerTableAndRestrictionLetters) {
  for (const char* name : {"aztec", "msc", "ibmc2", "lc6", "wc"}) EXPECT_TRUE(is_known_compiler(name)) << name;
  // The table is matched exactly: the upper-case MSC is refused, and so is ms, the beginning of a
  // known name.
  for (const char* name : {"gcc", "MSC", "", "ms"}) EXPECT_FALSE(is_known_compiler(name)) << name;
  struct Case {
    const char* letters;
    bool ok;
    std::uint8_t bits;
  };
  // The letters are joined as bits: h is 0x02, l 0x04 and m 0x01, so hlm gives 0x07. c and d bring
  // the h bit with them, which makes 0x12 and 0x0A. A leading n gives 0 whatever follows, as in
  // nhd. An unknown letter makes the result false but does not stop the reading, so qh still
  // yields 0x02.
  const Case cases[] = {{"c", true, 0x12},  {"d", true, 0x0A},   {"hlm", true, 0x07},  {"su", true, 0x60},
                        {"HD", true, 0x0A}, {"none", true, 0},   {"nhd", true, 0},     {"hq", false, 0x02},
                        {"qh", false, 0x02}, {"", true, 0}};
  for (const Case& c : cases) {
    // Starts with all bits set, so a function that merely added to the old value would be caught.
    std::uint8_t bits = 0xFF;
    EXPECT_EQ(apply_xref_restrict_letters(c.letters, bits), c.ok) << c.letters;
    EXPECT_EQ(bits, c.bits) << c.letters;
  }
}

// Settings files in temporary directories, found along a search.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs that run side by side out of each
    // other's folders.
    root_ = plat::with_trailing_separator(::testing::TempDir()) + "skern_settings_" +
            std::to_string(plat::process_id()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(plat::make_directory(root_));
    first_ = root_ + sep_ + "first";
    second_ = root_ + sep_ + "second";
    ASSERT_TRUE(plat::make_directory(first_));
    ASSERT_TRUE(plat::make_directory(second_));
  }
  void TearDown() override {
    // Files first, then the two folders, then root_, because a folder that still holds something
    // cannot be removed. A test that creates a file by other means than write must delete it
    // itself.
    for (const std::string& f : written_) plat::delete_file(f);
    std::remove(first_.c_str());
    std::remove(second_.c_str());
    std::remove(root_.c_str());
  }
  // Creates a file and notes it for TearDown. It writes in binary mode, so line ends reach the
  // reader exactly as given on each platform.
  std::string write(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + sep_ + name;
    std::FILE* f = plat::open_file(path, plat::OpenMode::WriteBinary);
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    written_.push_back(path);
    return path;
  }
  // A string and not a character, so that it can be joined to folder and file names with +.
  const std::string sep_ = std::string(1, plat::path_separator());
  std::string root_, first_, second_;
  std::vector<std::string> written_;
};

TEST_F(SettingsFileTest, SearchFindsTheFirstDirectoryHoldingTheFile) {
  write(second_, "talmond.how", "tab = 6\n");
  write(second_, "mine.how", "tab = 7\n");
  write(first_, "mine.cfg", "tab = 9\n");
  // The folders are tried in this order, so first_ is asked before second_.
  SettingsSearch search{{first_, second_}};
  struct Case {
    const char* name;
    int tab;
    std::string path;
  };
  // A name without an extension gets .how. That is why mine is found in second_, although first_
  // holds a mine.cfg; written with its extension, the name is taken as it is.
  const Case cases[] = {
      {"", 6, second_ + sep_ + "talmond.how"},
      {"mine", 7, second_ + sep_ + "mine.how"},
      {"mine.cfg", 9, first_ + sep_ + "mine.cfg"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    Settings s;
    EXPECT_TRUE(read_settings(c.name, search, s)) << c.name << cap.out();
    EXPECT_EQ(s.global.tab_width, c.tab);
    EXPECT_EQ(s.path, c.path);
    EXPECT_EQ(location_file(), "");  // the location ends with the reading
  }
  // A name with a directory part is only tried as given.
  MessageCapture cap;
  Settings s;
  // Leads from second_ back into first_, where mine.cfg exists but mine.how does not.
  const std::string up = second_ + plat::normalize_path("/../first/mine");
  // .how is added here too, but the two search folders are not tried, so the message shows the
  // path as given plus the extension.
  EXPECT_FALSE(read_settings(up, search, s));
  EXPECT_EQ(cap.out(), "U14:can't open " + up + ".how\n");
  EXPECT_TRUE(read_settings(up + ".cfg", search, s));
}

TEST_F(SettingsFileTest, ErrorsNameTheFileAsFound) {
  std::string path = write(first_, "bad.how", "tab = 1\n");
  MessageCapture cap;
  Settings s;
  EXPECT_FALSE(read_settings("bad", SettingsSearch{{first_}}, s));
  // The message carries the full path that was opened, not the short name bad passed in.
  EXPECT_EQ(cap.out(), path + " at 1: A7:illegal value for TAB=nn\n  tab = 1\n");
  EXPECT_TRUE(error_flag());
}

TEST_F(SettingsFileTest, MissingFileGivesU14) {
  MessageCapture cap;
  Settings s;
  EXPECT_FALSE(read_settings("nothere", SettingsSearch{{first_, second_}}, s));
  // When no folder has the file, the message names it with its extension but without a folder, and
  // path stays empty.
  EXPECT_EQ(cap.out(), "U14:can't open nothere.how\n");
  EXPECT_TRUE(error_flag());
  EXPECT_TRUE(s.path.empty());
}

TEST_F(SettingsFileTest, DiagnosticsBit4000ReportsMasksAndPath) {
  write(first_, "talmond.how", "diagnostics = 0x4000\noverride = 0x11\n");
  MessageCapture cap;
  Settings s;
  // Set before the reading to show that the mask from the file is added and does not replace it:
  // 0x1 | 0x4000 is 0x4001. The 0x4000 bit is what makes the reader print the two lines.
  s.global.diagnostics_mask = 0x1;  // from the command line
  EXPECT_TRUE(read_settings("talmond", SettingsSearch{{first_}}, s));
  EXPECT_EQ(cap.out(), "Using: diagnostics = 0x4001, override = 0x11\nUsing: " + first_ + sep_ + "talmond.how\n");
}

TEST_F(SettingsFileTest, DefaultSearchIsCurrentDirectoryPathThenProgramDirectory) {
  std::string saved_path = plat::get_env("PATH").value_or("");
  // PATH is changed for the one call that builds the list and put back right after it. The list is
  // complete by then, so a failing check below cannot leave the process with the wrong PATH.
  plat::set_env("PATH", first_ + std::string(1, plat::list_separator()) + second_);
  SettingsSearch search = default_settings_search(plat::normalize_path("/opt/tools/bin/skern"));
  plat::set_env("PATH", saved_path);
  // Folders from PATH are taken over in their order. The program's own folder comes last and keeps
  // its trailing separator.
  EXPECT_EQ(search.dirs, (std::vector<std::string>{"", first_, second_, plat::normalize_path("/opt/tools/bin/")}));
  // The current directory comes first: a relative full path is completed.
  std::string cwd = plat::current_directory();
  // Stops the test if the folder cannot be entered, as the checks below would then look in the
  // wrong place.
  ASSERT_TRUE(plat::set_current_directory(second_));
  write(second_, "talmond.how", "tab = 5\n");
  // A second candidate with another tab width. Reading 5 and not 6 shows that the current
  // directory is asked before first_, the first folder in PATH.
  write(first_, "talmond.how", "tab = 6\n");
  MessageCapture cap;
  Settings s;
  EXPECT_TRUE(read_settings("", search, s));
  // Put back before the checks and before TearDown, so that second_ is no longer the current
  // directory when it is removed.
  plat::set_current_directory(cwd);
  EXPECT_EQ(s.global.tab_width, 5);
  // The file was opened by a relative name, but the stored path is the full one, so it stays right
  // after the directory has changed.
  EXPECT_EQ(s.path, plat::with_trailing_separator(second_) + "talmond.how");
}

}  // namespace
}  // namespace skern
