// The message layer: enabled test, layout, counter, fatal stop, internal
// texts, verbosity lines and the strong-type hierarchy.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fatal_stop.h"
#include "messages.h"
#include "options.h"

using namespace skern1;

namespace {

// Takes the place of the record writer behind the layer. It keeps number and text in the order
// they arrive and counts the closings a fatal stop asks for, so a test can tell "not printed" from
// "not recorded".
struct RecordingSink : MessageRecordSink {
  std::vector<std::pair<int, std::string>> records;
  int closed = 0;
  void message_record(int n, std::string_view text) override { records.emplace_back(n, text); }
  void close_for_fatal() override { ++closed; }
};

class MessagesTest : public ::testing::Test {
 protected:
  // The layer keeps pointers to the channels' strings, the sink, the exit list and the position,
  // all members of this fixture, so they live as long as the test does. stop_by_throwing turns the
  // end of the program into a FatalStop exception and notes the status in exits; without it a
  // fatal message would end the test run.
  MessagesTest() : options(settings, m) {
    m.out = Channel{nullptr, &out};
    m.err = Channel{nullptr, &err};
    m.sink = &sink;
    stop_by_throwing(m, &exits);
    m.source = &here;
  }
  // The layer as every run starts.
  void builtin() { apply_builtin_defaults(options); }
  // Moves the position by changing the object m.source already points to, so the layer needs no
  // further call to see the new place.
  void at(const char* file, long line, int column, const char* text) {
    here.file = file;
    here.file_as_written = file;
    here.line = line;
    here.column = column;
    here.source_line = text;
  }

  SourcePosition here;  // the reader's position as the layer sees it
  // The layer and the settings must stay declared before options: members are built in the order
  // of declaration, and the constructor of options is handed both.
  MessageLayer m;
  Pass1Settings settings;
  OptionProcessor options;
  RecordingSink sink;
  std::string out, err;
  std::vector<int> exits;
};

TEST_F(MessagesTest, BuiltInLayoutPrintsSourceLineIndicatorAndMessage) {
  builtin();
  at("a.c", 12, 4, "int y = x;");
  m.issue(Msg::UndeclaredIdentifier, {"x"});
  m.issue(Msg::UndeclaredIdentifier, {"z"});  // same line: the source line is not repeated
  at("a.c", 13, 0, "}");
  m.issue(Msg::Expecting, {";"});
  EXPECT_EQ(out,
            "int y = x;\n"
            "    \x1e\n"
            "U38/40: file a.c, line 12: Undeclared identifier (x)\n"
            "U38/40: file a.c, line 12: Undeclared identifier (z)\n"
            "}\n"
            "\x1e\n"
            "U38/10: file a.c, line 13: Expecting ;\n");
  ASSERT_EQ(sink.records.size(), 3u);
  // A record holds the bare message text, without the "U38/40: file ..." part that the layout
  // adds.
  EXPECT_EQ(sink.records[0], std::make_pair(40, std::string("Undeclared identifier (x)")));
  EXPECT_EQ(m.counter, 3);
}

TEST_F(MessagesTest, MessageWithoutLocationLeavesOutTheFilePart) {
  builtin();
  m.issue(Msg::BadOption, {"-zz"});
  EXPECT_EQ(out, "U38/72: Bad option '-zz'\n");
}

// Each case issues the same message twice at one place, so the expected text shows both the full
// block and what a second message adds. Height 1 prints the message alone, 2 adds the source line,
// 3 the indicator as well, and 4 puts the location on a line of its own and indents the messages
// below it. With repeat_line the second message gets the source line and indicator again.
TEST_F(MessagesTest, HeightsAndIndicatorPlacement) {
  struct Case {
    int height;
    bool above;
    bool repeat;
    std::string expected;
  } cases[] = {
      {1, false, false, "a.c  3  Error 40: Undeclared identifier (v)\na.c  3  Error 40: Undeclared identifier (v)\n"},
      {2, false, false, "x = v;\na.c  3  Error 40: Undeclared identifier (v)\na.c  3  Error 40: Undeclared identifier (v)\n"},
      {3, true, false, "    ^\nx = v;\na.c  3  Error 40: Undeclared identifier (v)\na.c  3  Error 40: Undeclared identifier (v)\n"},
      {3, false, true, "x = v;\n    ^\na.c  3  Error 40: Undeclared identifier (v)\nx = v;\n    ^\na.c  3  Error 40: Undeclared identifier (v)\n"},
      {4, false, false, "File a.c, Line 3\nx = v;\n    ^\n    Error 40: Undeclared identifier (v)\n    Error 40: Undeclared identifier (v)\n"},
  };
  for (const auto& c : cases) {
    out.clear();
    m.reset_location();
    m.height = c.height;
    m.indicator = "^";
    m.indicator_above = c.above;
    m.repeat_line = c.repeat;
    at("a.c", 3, 4, "x = v;");
    m.issue(Msg::UndeclaredIdentifier, {"v"});
    m.issue(Msg::UndeclaredIdentifier, {"v"});
    EXPECT_EQ(out, c.expected) << "height " << c.height;
  }
}

// With column 2, %c gives 2 and %C gives 3, so the capital form counts from one. The text between
// %( and %) goes away as a whole without a location, its blank included: "[%(%f %l%)] %n" gives
// "[] 72". Unknown codes and escapes such as %q and \z are copied as they stand.
TEST_F(MessagesTest, FormatCodesAndEscapes) {
  struct Case {
    const char* format;
    bool located;
    const char* expected;
  } cases[] = {
      {"%f|%a|%l|%c|%C|%n|%t|%m", true, "b.c|b.c|7|2|3|72|Error|Bad option 's: t'\n"},
      {"%F %L %N %T %M", true, "b.c 7 72 Error Bad option 's: t'\n"},
      {"[%(%f %l%)] %n", false, "[] 72\n"},
      {"[%(%f %l%)] %n", true, "[b.c 7] 72\n"},
      {"%l|%q%%z", false, "|%q%%z\n"},
      {"a\\nb\\tc\\sd\\qe\\\\f\\ag\\zh", true, "a\nb\tc d\"e\\f\ag\\zh\n"},
  };
  for (const auto& c : cases) {
    out.clear();
    m.height = 1;
    m.format_normal = c.format;
    if (c.located) at("b.c", 7, 2, "line");
    else at("", 0, 0, "");
    m.issue(Msg::BadOption, {"s: t"});
    EXPECT_EQ(out, c.expected) << c.format;
  }
}

// The colon after %n belongs to the format and stays; the one inside "-a:b" comes with the message
// and becomes '#'.
TEST_F(MessagesTest, ColonReplacementAppliesToTheMessageTextOnly) {
  m.height = 1;
  m.format_normal = "%n: %m";
  m.colon = '#';
  m.issue(Msg::BadOption, {"-a:b"});
  EXPECT_EQ(out, "72: Bad option '-a#b'\n");
}

// "Bad option 'aaaa" takes 16 columns, and " bbbb" would make 21, over the width of 20, so the
// line breaks there. The indent counts towards the width: 4 blanks and "bbbb cccc dddd" make 18,
// and " eeee'" would make 24.
TEST_F(MessagesTest, LongLinesWrapAtTheWidthWithIndent) {
  m.height = 1;
  m.format_normal = "%m";
  m.width = 20;
  m.indent = 4;
  m.issue(Msg::BadOption, {"aaaa bbbb cccc dddd eeee"});
  EXPECT_EQ(out, "Bad option 'aaaa\n    bbbb cccc dddd\n    eeee'\n");
}

TEST_F(MessagesTest, BlankLineAfterEachMessageWithLetterS) {
  m.height = 1;
  m.format_normal = "%n";
  m.blank_after = true;
  m.issue(Msg::BadOption, {"x"});
  EXPECT_EQ(out, "72\n\n");
}

// The second message of the module prints no header, which shows that a header belongs to the
// context and not to the message. The template header stands deeper, at eight blanks against four,
// and has no blank line after it.
TEST_F(MessagesTest, WrapUpHeadersPrecedeTheFirstMessageOfTheirContext) {
  m.height = 1;
  m.format_normal = "%n";
  m.set_wrap_up(WrapUpContext::Module, "a.c");
  m.issue(Msg::BadOption, {"x"});
  m.issue(Msg::BadOption, {"x"});
  m.set_wrap_up(WrapUpContext::Global);
  m.issue(Msg::BadOption, {"x"});
  m.context_depth = 1;
  m.set_wrap_up(WrapUpContext::TemplateFunction, "f<int>");
  m.issue(Msg::BadOption, {"x"});
  EXPECT_EQ(out,
            "\n    --- Wrap-up for Module: a.c\n\n72\n72\n"
            "\n--- Global Wrap-up\n\n72\n"
            "\n        --- Compiling template function: f<int>\n72\n");
}

// Every case suppresses 550 at most, on a fresh layer, so that one cannot lean on the state left
// by another. The check of 551 proves that a set touches just the number put into it.
TEST_F(MessagesTest, EnabledTestFollowsTheSetsInOrder) {
  MessageSet only550;
  only550.set(550);
  struct Case {
    const char* what;
    std::function<void(MessageLayer&)> setup;
    bool enabled;
  } cases[] = {
      {"nothing", [](MessageLayer&) {}, true},
      {"main", [](MessageLayer& l) { l.main.set(550); }, false},
      {"library set outside library", [](MessageLayer& l) { l.library.set(550); }, true},
      {"library set in library header",
       [](MessageLayer& l) {
         l.library.set(550);
         // The layer keeps this pointer and reads it in enabled(), after the setup function has
         // returned; a plain local would be gone by then.
         static SourcePosition in_header;
         in_header.in_library = true;
         l.source = &in_header;
       },
       false},
      {"library set under flb", [](MessageLayer& l) { l.library.set(550); l.library_flag = true; }, false},
      {"line set", [](MessageLayer& l) { l.line.set(550); l.line_active = true; }, false},
      {"temporary deep in a stack",
       [&](MessageLayer& l) {
         // The set with 550 lies below an empty one. The message must still be off, so the test
         // has to look through the whole stack and not at its top alone.
         l.push_temporary(TempStack::OuterStatement, only550);
         l.push_temporary(TempStack::OuterStatement, MessageSet{});
       },
       false},
      {"efunc elsewhere",
       [&](MessageLayer& l) {
         // The pattern "f?o" fits foo but not bar, so the same entry counts in one function and
         // not in the other.
         l.efunc.push_back({NamedSuppression::Kind::Function, "f?o", "", only550, 0});
         l.current_function = "bar";
       },
       true},
      {"efunc matching",
       [&](MessageLayer& l) {
         l.efunc.push_back({NamedSuppression::Kind::Function, "f?o", "", only550, 0});
         l.current_function = "foo";
       },
       false},
  };
  for (const auto& c : cases) {
    MessageLayer l;
    c.setup(l);
    EXPECT_EQ(l.enabled(550), c.enabled) << c.what;
    EXPECT_TRUE(l.enabled(551)) << c.what;
  }
}

TEST_F(MessagesTest, TemporarySetsLastUntilPopped) {
  MessageSet s;
  s.set(550);
  m.push_temporary(TempStack::Expression, s);
  EXPECT_FALSE(m.enabled(550));
  m.pop_temporary(TempStack::Expression);
  EXPECT_TRUE(m.enabled(550));
  m.pop_temporary(TempStack::Expression);  // the bottom guard holds
  EXPECT_TRUE(m.enabled(550));
}

// The esym list mixes two kinds of entry. Symbol entries match the name, so "Cls::*" takes Cls::m
// and leaves Other::m. The File entry matches the position instead: beta is off in x.h though no
// symbol entry names it. The elibsym set holds for library symbols alone, hence 715 is off for lib
// with in_library set and on without it.
TEST_F(MessagesTest, SymbolAwareTestUsesEsymEfileAndElibsym) {
  MessageSet s714;
  s714.set(714);
  m.esym.push_back({NamedSuppression::Kind::Symbol, "alpha", "-esym(714,alpha)", s714, 0});
  m.esym.push_back({NamedSuppression::Kind::Symbol, "Cls::*", "-esym(714,Cls::*)", s714, 0});
  // An untagged symbol has an empty name, so it is matched through this fixed text and its kind.
  m.esym.push_back({NamedSuppression::Kind::Symbol, "(untagged)", "", s714, 0});
  m.esym.push_back({NamedSuppression::Kind::File, "*.h", "-efile(714,*.h)", s714, 0});
  m.elibsym.set(715);
  m.elibsym_exists = true;
  auto sym = [](std::string_view name, bool lib = false,
                MessageSymbol::Name k = MessageSymbol::Name::Named) {
    MessageSymbol s;
    s.kind = k;
    s.name = name;
    s.in_library = lib;
    return s;
  };
  struct Case {
    MessageSymbol s;
    int n;
    const char* file;
    bool enabled;
  } cases[] = {
      {sym("alpha"), 714, "a.c", false},     {sym("beta"), 714, "a.c", true},
      {sym("alpha"), 715, "a.c", true},      {sym("Cls::m"), 714, "a.c", false},
      {sym("Other::m"), 714, "a.c", true},   {sym("", false, MessageSymbol::Name::Untagged), 714, "a.c", false},
      {sym("beta"), 714, "x.h", false},      {sym("lib", true), 715, "a.c", false},
      {sym("lib", false), 715, "a.c", true},
  };
  for (const auto& c : cases) {
    here.file = c.file;
    here.file_as_written = c.file;
    EXPECT_EQ(m.enabled_for(c.n, &c.s), c.enabled) << c.s.printed_name() << " " << c.n << " " << c.file;
  }
  // issue_about goes through the same test.
  here.file = "a.c";
  here.file_as_written = "a.c";
  m.height = 1;
  m.issue_about(Msg::NotReferenced714, sym("alpha"), {"alpha"});
  // An empty text also shows that the enabled_for calls of the loop printed nothing.
  EXPECT_TRUE(out.empty());
  m.issue_about(Msg::NotReferenced714, sym("beta"), {"beta"});
  EXPECT_NE(out.find("beta"), std::string::npos);
}

// The position of the reader is unset in all three calls. Without f the group is dropped; with it
// the symbol's own g.h 9 fills in. For a message with no symbol, %f yields "location unknown" and
// %l nothing, which leaves the blank before the colon.
TEST_F(MessagesTest, WithoutPositionTheSymbolLocationIsShownUnderLetterF) {
  m.height = 1;
  m.format_normal = "%(%f %l: %)%m";
  MessageSymbol g;
  g.name = "g";
  g.file = "g.h";
  g.line = 9;
  m.issue_about(Msg::BadOption, g, {"g"});  // without f: no location
  m.more_file = true;
  m.issue_about(Msg::BadOption, g, {"g"});
  m.issue(Msg::BadOption, {"x"});  // no symbol: the location is unknown
  EXPECT_EQ(out, "Bad option 'g'\ng.h 9: Bad option 'g'\nlocation unknown : Bad option 'x'\n");
}

TEST_F(MessagesTest, CounterHonoursZeroLimit) {
  m.height = 1;
  m.format_normal = "%n";
  m.zero_limit = 500;
  // All seven are issued, but a number counts when its last three digits lie below the limit: 1499
  // gives 499 and counts, 1500 gives 500 and does not.
  for (OrdinaryMsg n : std::initializer_list<OrdinaryMsg>{Msg{401}, Msg{499}, Msg{500}, Msg{1499},
                                                         Msg{1500}, Msg{2499}, Msg{2500}})
    m.issue(n);
  EXPECT_EQ(m.counter, 4);  // 401, 499, 1499, 2499 (reduced by steps of 1000)
  EXPECT_EQ(m.exit_status(), 4);
  // The status is asked for again with the counter still at 4, so the 0 comes from this setting.
  m.zero = true;
  EXPECT_EQ(m.exit_status(), 0);
}

TEST_F(MessagesTest, FatalMessageLogsClosesRecordsAndExitsWithCounterPlusOne) {
  builtin();
  m.issue(Msg::BadOption, {"-x"});
  std::string log;
  m.log = Channel{nullptr, &log};
  EXPECT_THROW(m.fatal(Msg::CantOpenIndirectFile, {"a.lnt"}), FatalStop);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0], 3);  // two messages counted, the fatal one included, + 1
  EXPECT_EQ(log, "ERROR 307 Can't open indirect file: a.lnt\n");
  EXPECT_EQ(sink.closed, 1);

  // No log file: no ERROR line; the status is capped at 255.
  m.log = Channel{};
  // The fatal message raises the counter to 301 and the status would be 302. POSIX systems hand on
  // just the low eight bits, which would make it 46; the cap keeps it at 255.
  m.counter = 300;
  EXPECT_THROW(m.issue_or_stop(Msg::StackOverflow6), FatalStop);
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(exits[1], 255);
  m.zero = true;
  EXPECT_THROW(m.fatal(Msg::UnableOpenModule, {"m.c"}), FatalStop);
  EXPECT_EQ(exits.back(), 0);
}

// With every number suppressed, 305 and 399 are still printed and stop the run. The four messages
// between them obey the suppression: they print nothing and do not stop, since a FatalStop thrown
// there would fail the test.
TEST_F(MessagesTest, FatalRangeIsShownEvenWhenSuppressedExceptFourNumbers) {
  m.height = 1;
  m.format_normal = "%n";
  m.main.fill(true);
  EXPECT_THROW(m.fatal(Msg::UnableOpenModule, {"m.c"}), FatalStop);
  m.issue_or_stop(Msg::PreviouslyEncounteredModule, {"m.c"});
  m.issue_or_stop(Msg::ErrorDirective, {"x"});
  m.issue_or_stop(Msg::PreviouslyUsedLntFile, {"a.lnt"});
  m.issue_or_stop(Msg::UnableOpenIncludeFatal, {"h.h"});
  EXPECT_THROW(m.fatal(Msg{399}), FatalStop);
  EXPECT_EQ(out, "305\n399\n");
  // #error under the icb emulation is not fatal.
  exits.clear();
  // Turns 309 back on, so that the missing stop is owed to fatal_309 and not to the suppression
  // above.
  m.main.clear(309);
  m.fatal_309 = false;
  m.issue_or_stop(Msg::ErrorDirective, {"x"});
  EXPECT_TRUE(exits.empty());
}

TEST_F(MessagesTest, SuppressedMessagesLeaveNoTrace) {
  m.main.set(72);
  m.issue(Msg::BadOption, {"x"});
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(m.counter, 0);
}

// The codes narrow their values: 70000 under $h and $T leaves 70000 - 65536 = 4464, and 300 under
// $t leaves 300 - 256 = 44. A '$' at the very end is copied. The second call replaces the contents
// of o and does not append to them.
TEST_F(MessagesTest, DollarFormat) {
  std::string o;
  m.dollar_format(o, "$s|$i|$h|$l|$c|$t|$T|x$", {"str", -5, 70000, -7L, 'q', 300, 70000});
  EXPECT_EQ(o, "str|-5|4464|-7|q|44|4464|x$");
  m.height = 1;
  m.format_normal = "%n";
  m.dollar_format(o, "a$zb", {1});
  EXPECT_EQ(o, "ab");
  EXPECT_EQ(out, "246\n");  // an unknown code is internal error 246
}

// A placeholder without an argument stays in the text. So does '%' before a blank: printf would
// read "% o" as a conversion, but here it is ordinary message text. Codes are sensitive to case,
// so %X is not %x.
TEST_F(MessagesTest, FillMessageTextPlaceholders) {
  std::string o;
  fill_message_text(o, "a %s b %d c %c d %x", {"S", 42, 'z', 255});
  EXPECT_EQ(o, "a S b 42 c z d ff");
  fill_message_text(o, "missing %s and %d", {"one"});
  EXPECT_EQ(o, "missing one and %d");
  fill_message_text(o, "bad type for % operator", {"x"});
  EXPECT_EQ(o, "bad type for % operator");
  fill_message_text(o, "'%X' stays", {"x"});
  EXPECT_EQ(o, "'%X' stays");
}

TEST_F(MessagesTest, VerbosityLines) {
  m.verbosity = kVerbHeaders | kVerbIndirect | kVerbFileNumbers | kVerbMemory | kVerbOptions;
  // A fixed amount makes the "consumed" part predictable.
  m.memory_in_use = [] { return 1234L; };
  m.verbose_module("a.c", 1);
  m.verbose_indirect("x.lnt");
  m.verbose_include(0, "stdio.h", 2, true, false);
  m.verbose_include(0, "my.h", 3, false, true);
  m.verbose_include(1, "my.h", 3, false, true);  // no line interval: no "Resuming"
  m.verbose_include(2, "b.c", 4, false, false);
  m.module_active = true;
  here.line = 17;
  m.verbose_option("-e550");
  EXPECT_EQ(out,
            "Module:  #001 a.c, consumed 1234 bytes\n"
            "=== Indirect: x.lnt, consumed 1234 bytes\n"
            "Including file #002 stdio.h (library), consumed 1234 bytes\n"
            "Including file #003 my.h (hdr), consumed 1234 bytes\n"
            "#line file #004 b.c, consumed 1234 bytes\n"
            "Line 17: Option: -e550\n");
  EXPECT_TRUE(err.empty());

  out.clear();
  m.verbosity = kVerbLines;
  m.verbosity_interval = 5;
  m.verbosity_stderr = true;
  // With an interval of 5, ten lines give two reports, at 5 and 10. The interval also brings out
  // the "Resuming" line that was withheld above, and verbosity_stderr sends the same text to both
  // channels.
  for (long l = 1; l <= 10; ++l) m.verbose_line_number(l);
  m.verbose_include(1, "my.h", 3, false, false);
  EXPECT_EQ(out, "Line no. 5\nLine no. 10\nResuming file my.h\n");
  EXPECT_EQ(err, out);
}

TEST_F(MessagesTest, StrongTypeHierarchy) {
  StrongTypeTree t;
  // Children are indexes into nodes: Root has 1 and 3, that is A and B. A has a sibling after it,
  // so it gets "|-" and the bar runs on beside A1. B is the last child, so it gets "+-" and blanks
  // below. Alone is a second root and starts at the margin.
  t.nodes = {{"Root", {1, 3}}, {"A", {2}}, {"A1", {}}, {"B", {4}}, {"B1", {}}, {"Alone", {}}};
  t.roots = {0, 5};
  m.print_hierarchy(t);
  EXPECT_EQ(out,
            "Root\n"
            "  |\n"
            "  |- A\n"
            "  |  |\n"
            "  |  +- A1\n"
            "  +- B\n"
            "     |\n"
            "     +- B1\n"
            "Alone\n");
  out.clear();
  // The graphic form swaps the bar and the corner for single drawing bytes; the columns stay the
  // same.
  m.graphic_hierarchy = true;
  t.nodes = {{"P", {1}}, {"C", {}}};
  t.roots = {0};
  m.print_hierarchy(t);
  EXPECT_EQ(out, "P\n  \xb3\n  \xc0\xc4 C\n");
}

}  // namespace
