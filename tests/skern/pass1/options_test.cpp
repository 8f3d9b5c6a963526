// The option language: element cutter, case folding, prefixes, named and
// single-letter options, flags, message suppression, snapshot and summary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "messages.h"
#include "options.h"
#include "platform/paths.h"

using namespace skern1;

namespace {

// Feeds option words to an OptionProcessor and checks what they change in Pass1Settings and
// MessageLayer, along with the exact message text. The fixture ties one processor to one settings
// object and one message layer, whose channels write to strings. Its run() empties the message
// string, processes the words in order and returns what was printed. Settings survive from one
// run() to the next within a test, so later checks can rest on earlier words; tests that need
// untouched defaults build a second set of objects. The element cutter, case folding and unquoting
// are called directly.
class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() : p(s, m) {
    m.out = Channel{nullptr, &out};
    m.err = Channel{nullptr, &err};
    m.height = 1;
    m.format_normal = "%n %m";
    m.width = 0;  // no wrapping: messages compare as one line
    stop_by_throwing(m);
  }
  // Processes words; returns what the message channel received.
  std::string run(std::initializer_list<const char*> words) {
    out.clear();
    for (const char* w : words) p.process(w);
    return out;
  }

  // m and s must stay declared before p, whose constructor takes both; members are initialized in
  // declaration order.
  MessageLayer m;
  Pass1Settings s;
  OptionProcessor p;
  std::string out, err;
};

TEST(OptionWords, CutElements) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> args;
    // The kind of form found, not the character typed: square brackets also give '(', a value
    // after '=' gives '=', and a bare name gives 0.
    char bracket;
    bool unbalanced;
    const char* trailing;
  } cases[] = {
      {"esym(714,alpha)", "esym", {"714", "alpha"}, '(', false, ""},
      {"esym[714!alpha]", "esym", {"714", "alpha"}, '(', false, ""},
      {"esym( 714 , alpha )", "esym", {"714", "alpha"}, '(', false, ""},
      {"emacro((550),M)", "emacro", {"(550)", "M"}, '(', false, ""},
      {"emacro({550},M)", "emacro", {"{550}", "M"}, '(', false, ""},
      {"e{550,551}", "e", {"550", "551"}, '{', false, ""},
      {"esym(1,operator[])", "esym", {"1", "operator[]"}, '(', false, ""},
      {"format=a, b(c)", "format", {"a, b(c)"}, '=', false, ""},
      {"qview(f,x", "qview", {"f", "x"}, '(', true, ""},
      {"strong()", "strong", {}, '(', false, ""},
      {"width(79,4)x", "width", {"79", "4"}, '(', false, "x"},
      {"library", "library", {}, 0, false, ""},
      {"printf(1,f(a,b),g)", "printf", {"1", "f(a,b)", "g"}, '(', false, ""},
  };
  // A comma splits only at the outer level, so "printf(1,f(a,b),g)" has three arguments, the
  // second being "f(a,b)". After '=' nothing is split: "format=a, b(c)" has the single argument
  // "a, b(c)".
  for (const auto& c : cases) {
    OptionElements el = cut_elements(c.text);
    EXPECT_EQ(el.name, c.name) << c.text;
    EXPECT_EQ(el.args, c.args) << c.text;
    EXPECT_EQ(el.bracket, c.bracket) << c.text;
    EXPECT_EQ(el.unbalanced, c.unbalanced) << c.text;
    EXPECT_EQ(el.trailing, c.trailing) << c.text;
  }
  // '!' is not a comma in -sem.
  EXPECT_EQ(cut_elements("sem(f,1p!2p)", false).args, (std::vector<std::string>{"f", "1p!2p"}));
  // At most 29 elements: the 30th is dropped and flagged.
  std::string many = "esym(1";
  for (int i = 0; i < 30; ++i) many += ",s" + std::to_string(i);
  many += ")";
  OptionElements el = cut_elements(many);
  EXPECT_TRUE(el.too_many);
  EXPECT_EQ(el.args.size(), 28u);
}

TEST(OptionWords, CaseFoldingAndQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"-E123", "-e123"},
      {"-ESYM(714,Alpha)", "-esym(714,Alpha)"},
      {"-dFOO=Bar", "-dFOO=Bar"},
      {"-IInc/Dir", "-IInc/Dir"},
      {"-uNAME", "-uNAME"},
      {"-#dX=Y", "-#dX=Y"},
      {"++FTF", "++ftf"},
      {"-FORMAT=A B", "-format=A B"},
      {"-SPND[4]", "-spnd[4]"},
  };
  // Folding works in place and stops where the user's own text begins: after a bracket or '=', and
  // right after the letter in -d and -u, where case belongs to the name. -I is left as it is,
  // letter included.
  for (const auto& c : cases) {
    std::string w = c.in;
    fold_option_case(w);
    EXPECT_EQ(w, c.out) << c.in;
  }
  // The opening quote goes but the closing one stays at the end of the text. In the -d case the
  // quotes around the name go, while those around the value are kept as part of it.
  EXPECT_EQ(unquote_option("-\"format=a %m\""), "-format=a %m\"");
  EXPECT_EQ(unquote_option("-d\"X\"=\"q\""), "-dX=\"q\"");
  EXPECT_EQ(unquote_option(std::string(200, 'x')).size(), kMaxWord);
}

TEST_F(OptionsTest, LowerAndUpperCaseSuppressionAgree) {
  Pass1Settings s2;
  MessageLayer m2;
  OptionProcessor p2(s2, m2);
  p.process("-e123");
  p2.process("-E123");
  EXPECT_FALSE(m.enabled(123));
  // Comparing the whole set also catches a number that just one of the two spellings would
  // suppress by mistake.
  EXPECT_EQ(m.main.bits, m2.main.bits);
}

TEST_F(OptionsTest, NumberPatterns) {
  struct Case {
    const char* word;
    std::vector<int> off;  // suppressed afterwards
    std::vector<int> on;   // still enabled
  } cases[] = {
      {"-e3??", {300, 355, 399}, {30, 299, 400, 1300}},
      {"-e49?", {490, 499}, {49, 500}},
      {"-e7*", {7, 70, 799}, {8, 1700}},
      {"-e*5", {5, 15, 1995}, {6, 1994}},
      {"-e?", {0, 1, 999, 1999}, {}},
      {"-e???", {0, 1999}, {}},
      {"-e????", {1000, 1999}, {999, 5}},
      {"-e1?3", {103, 193}, {13, 1003}},
  };
  for (const auto& c : cases) {
    // Suppressions add up across words, so the main set is emptied before the next pattern;
    // otherwise the numbers expected to be on could still be off from an earlier case.
    m.main.fill(false);
    EXPECT_EQ(run({c.word}), "") << c.word;
    for (int n : c.off) EXPECT_FALSE(m.enabled(n)) << c.word << " " << n;
    for (int n : c.on) EXPECT_TRUE(m.enabled(n)) << c.word << " " << n;
  }
  // +e enables again.
  run({"-e3??", "+e31?"});
  EXPECT_TRUE(m.enabled(315));
  EXPECT_FALSE(m.enabled(320));
}

TEST_F(OptionsTest, BadOptionsGetTheirMessageAndProcessingGoesOn) {
  // The expected text is the whole output, so a word that should give one message fails the check
  // if it gives two. "-w[3]]" does give two: the notice about the obsolete form, then 72 for the
  // surplus bracket.
  struct Case {
    const char* word;
    const char* expected;
  } cases[] = {
      {"-e12345", "72 Bad option '-e12345'\n"},
      {"-e1x", "72 Bad option '-e1x'\n"},
      {"--e123", "72 Bad option '--e123'\n"},
      {"-e", "72 Bad option '-e'\n"},
      {"-fzz", "72 Bad option '-fzz'\n"},
      {"+ftfx", "72 Bad option '+ftfx'\n"},
      {"-cnone", "72 Bad option '-cnone'\n"},
      {"-esym(714", "72 Bad option '-esym(714'\n"},
      {"-esym(714)", "72 Bad option '-esym(714)'\n"},
      {"-esym", "72 Bad option '-esym'\n"},
      {"-lobbase(x)", "72 Bad option '-lobbase(x)'\n"},
      {"-oo(x)", "72 Bad option '-oo(x)'\n"},
      {"-scanf(w1,f)", "72 Bad option '-scanf(w1,f)'\n"},
      {"-printf(x,f)", "72 Bad option '-printf(x,f)'\n"},
      {"-strong(Q,T)", "72 Bad option '-strong(Q,T)'\n"},
      {"-libclass(none)", "72 Bad option '-libclass(none)'\n"},
      {"-h3x", "72 Bad option '-h3x'\n"},
      {"-h5", "72 Bad option '-h5'\n"},
      {"-save(1)", "72 Bad option '-save(1)'\n"},
      {"-q", "72 Bad option '-q'\n"},
      {"-", "72 Bad option '-'\n"},
      {"-width(a)", "72 Bad option '-width(a)'\n"},
      {"-mq", "72 Bad option '-mq'\n"},
      {"-zq", "72 Bad option '-zq'\n"},
      {"-vq", "72 Bad option '-vq'\n"},
      {"-sq4", "72 Bad option '-sq4'\n"},
      {"-si", "72 Bad option '-si'\n"},
      {"-t0", "72 Bad option '-t0'\n"},
      {"-d3x", "72 Bad option '-d3x'\n"},
      {"-dthrow=_to_brackets", "581 Option '-dthrow=_to_brackets' is obsolete and should no longer be used\n"},
      {"-default_ext(.cc,.x)", "660 Option '-default_ext(.cc,.x)' requests removing an extent that is not on the list\n"},
      {"-cpp(.zz)", "660 Option '-cpp(.zz)' requests removing an extent that is not on the list\n"},
      {"-lnt(opt)", "660 Option '-lnt(opt)' requests removing an extent that is not on the list\n"},
      {"+esym(714,nobody)", "660 Option '+esym(714,nobody)' requests removing an extent that is not on the list\n"},
      {"-w(80,2)", "654 Option -w(80,2) obsolete; use -width(W,I)\n"},
      {"-w[]", "72 Bad option '-w[]'\n"},  // "[]" stays text: no -width form
      {"-w[]3]", "72 Bad option '-w[]3]'\n"},
      {"-w[3]]", "654 Option -w[3]] obsolete; use -width(W,I)\n72 Bad option '-w[3]]'\n"},
      {"-width[]", "72 Bad option '-width[]'\n"},
      {"-$x", "72 Bad option '-$x'\n"},
      {"-$iobuf=", "72 Bad option '-$iobuf='\n"},
      {"-$iobuf=12k", "72 Bad option '-$iobuf=12k'\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run({c.word}), c.expected) << c.word;
  // The refused -w and -width words further down the table have not disturbed these values.
  EXPECT_EQ(m.width, 80);  // -w(80,2) acts as -width
  EXPECT_EQ(m.indent, 2);
  // Wrapping is switched off again, because the long 141 message below would be broken at column
  // 80 and no longer compare as one line.
  m.width = 0;
  EXPECT_EQ(s.default_extensions[1], ".cc");
  // 141: the option is still processed with its first 29 elements.
  std::string many = "-esym(714";
  for (int i = 0; i < 29; ++i) many += ",s" + std::to_string(i);
  many += ")";
  EXPECT_EQ(run({many.c_str()}), "141 The following option has too many elements: '" + many.substr(0, kMaxWord) + "'\n");
  // The name and 714 use two of the 29 elements, which leaves 27 symbols, s0 to s26, with one
  // entry per symbol.
  EXPECT_EQ(m.esym.size(), 27u);
}

TEST_F(OptionsTest, DriverBufferSizeWordSetsOnlyTheBufferSize) {
  EXPECT_EQ(run({"-$iobuf=2048"}), "");
  EXPECT_EQ(s.io_buffer_size, 2048);
  // The word begins like -$, which turns dollar identifiers on, so the longer form must be
  // recognized first.
  EXPECT_FALSE(s.dollar_identifiers);
}

TEST_F(OptionsTest, FlagsCountAndHaveSideEffects) {
  EXPECT_EQ(s.flag(Flag::ftf), 0);
  // A doubled sign counts up or down by one, while a single sign sets the flag to 1 or 0 whatever
  // it was: two ++ give 2, one -- gives 1, and -ftf gives 0.
  run({"++ftf", "++ftf"});
  EXPECT_EQ(s.flag(Flag::ftf), 2);
  run({"--ftf"});
  EXPECT_EQ(s.flag(Flag::ftf), 1);
  EXPECT_TRUE(s.on(Flag::ftf));
  run({"-ftf"});
  EXPECT_EQ(s.flag(Flag::ftf), 0);
  // Counting down from 0 must not turn the flag on; a plain test for nonzero would go wrong if the
  // count became negative.
  run({"--ftf"});
  EXPECT_FALSE(s.on(Flag::ftf));

  // The digit after fva is the argument count, not the value of the flag, which becomes 1.
  run({"+fva3"});
  EXPECT_EQ(s.flag(Flag::fva), 1);
  EXPECT_EQ(s.vararg_count, 3);

  // +fwu switches fwc on as well, and wchar_reserved follows fwc, so -fwc alone is enough to clear
  // it.
  run({"+fwu"});
  EXPECT_TRUE(s.on(Flag::fwc));
  EXPECT_TRUE(s.wchar_reserved);
  run({"-fwc"});
  EXPECT_FALSE(s.wchar_reserved);

  // These flags alter basic types, so the types worked out earlier are marked stale. The mark is
  // set for a flag turned off as well as for one turned on.
  run({"-fzu", "+fdl", "+fcu"});
  EXPECT_TRUE(s.sizeof_type_stale && s.ptrdiff_type_stale && s.char_type_stale);

  run({"-ffo", "+fhg"});
  EXPECT_FALSE(m.flush_each);
  EXPECT_TRUE(m.graphic_hierarchy);

  // These names follow the sense of message options: '-' means do not report, so -epp turns the
  // flag on and +epp turns it off.
  run({"-epp"});
  EXPECT_TRUE(s.on(Flag::fpp));
  run({"+epp", "-eai", "-epuc"});
  EXPECT_FALSE(s.on(Flag::fpp));
  EXPECT_EQ(s.type_differences, unsigned(kTdArgsSubInteger | kTdPtrSignedUnsignedChars));
  // The type differences are separate bits: +eai clears its own and leaves the one set by -epuc.
  run({"+eai"});
  EXPECT_EQ(s.type_differences, unsigned(kTdPtrSignedUnsignedChars));
}

TEST_F(OptionsTest, EsymSuppressesOnlyForTheNamedSymbol) {
  EXPECT_EQ(run({"-esym(714,alpha)"}), "");
  MessageSymbol alpha, beta;
  alpha.name = "alpha";
  beta.name = "beta";
  EXPECT_FALSE(m.enabled_for(714, &alpha));
  EXPECT_TRUE(m.enabled_for(714, &beta));
  EXPECT_TRUE(m.enabled_for(715, &alpha));
  // A suppression by symbol does not touch the general state of the number; enabled_for() has to
  // be asked with the symbol to see it.
  EXPECT_TRUE(m.enabled(714));
  ASSERT_EQ(m.esym.size(), 1u);
  EXPECT_EQ(m.esym[0].option, "-esym(714,alpha)");
  // Patterns and +esym.
  run({"-esym(7??,g*)", "+esym(714,alpha)"});
  EXPECT_TRUE(m.enabled_for(714, &alpha));
  MessageSymbol gamma;
  gamma.name = "gamma";
  EXPECT_FALSE(m.enabled_for(755, &gamma));
  // The backslash in the last word breaks up the sequence of two question marks and a closing
  // parenthesis, which compilers that honour trigraphs read as a square bracket.
  run({"-efile(4??,*.h)", "-efunc(550,f*)", "-emacro((550),M?)", "-elibsym(1714)", "-elib(4?\?)"});
  EXPECT_EQ(m.esym.back().kind, NamedSuppression::Kind::File);
  ASSERT_EQ(m.efunc.size(), 1u);
  // The macro pattern M? needs exactly one more character: MX finds the entry, N finds none.
  ASSERT_EQ(m.emacro_entries("MX").size(), 1u);
  EXPECT_EQ(m.emacro_entries("MX")[0]->macro_form, 1);
  EXPECT_TRUE(m.emacro_entries("N").empty());
  EXPECT_TRUE(m.elibsym_exists && m.elibsym.test(1714));
  EXPECT_TRUE(m.library.test(401));
}

TEST_F(OptionsTest, TemporaryForms) {
  // The bracket picks expression or statement, and the doubled sign picks the outer stack of that
  // kind. One option makes one entry however many numbers it lists, so 550 and 551 share an entry
  // and leave together.
  run({"-e(550,551)", "-e{552}", "--e(553)", "--e{554}"});
  EXPECT_EQ(m.temp[int(TempStack::Expression)].size(), 1u);
  EXPECT_EQ(m.temp[int(TempStack::Statement)].size(), 1u);
  EXPECT_EQ(m.temp[int(TempStack::OuterExpression)].size(), 1u);
  EXPECT_EQ(m.temp[int(TempStack::OuterStatement)].size(), 1u);
  for (int n : {550, 551, 552, 553, 554}) EXPECT_FALSE(m.enabled(n)) << n;
  // Popping one stack ends its own suppressions; 552 sits on the statement stack and stays off.
  m.pop_temporary(TempStack::Expression);
  EXPECT_TRUE(m.enabled(550));
  EXPECT_FALSE(m.enabled(552));
  EXPECT_TRUE(m.main.empty());  // the main set was never touched
}

TEST_F(OptionsTest, SaveRestore) {
  // The saved state is taken before -e100, and with no module active the restore happens at once.
  run({"-save", "-e100", "-restore_"});
  EXPECT_TRUE(m.enabled(100));
  // Inside a module -restore waits for the next token.
  m.module_active = true;
  // The suppression of 100 stays in force after -restore, which here only raises restore_pending;
  // restore_saved() then carries it out and lowers the flag.
  run({"-save", "-e100", "-restore"});
  EXPECT_FALSE(m.enabled(100));
  EXPECT_TRUE(m.restore_pending);
  m.restore_saved();
  EXPECT_TRUE(m.enabled(100));
  EXPECT_FALSE(m.restore_pending);
}

TEST_F(OptionsTest, LintCommentSuppressionsLastUntilTheModuleEnds) {
  run({"-e100", "-esym(714,alpha)"});
  // Marks the state to return to. The two options above come before it and so outlive the module,
  // whereas everything set after it is undone by end_module().
  m.begin_module();
  m.module_active = true;
  // One change of each sort: a number enabled, a number suppressed, a symbol entry, a library
  // symbol, a saved state and a temporary suppression. Each has to be undone separately, so a new
  // sort of module state belongs in this list too.
  run({"+e100", "-e101", "-esym(714,beta)", "-elibsym(1714)", "-save", "-e(550)"});
  p.scan_line_suppressions("/*lint !e600 */");
  EXPECT_TRUE(m.enabled(100));
  EXPECT_FALSE(m.enabled(101) || m.enabled(550) || m.enabled(600));
  m.end_module();
  m.module_active = false;
  // Returning means going back to the earlier state, not enabling everything: 100 was off before
  // the module, so the +e100 inside it is undone.
  EXPECT_FALSE(m.enabled(100));
  EXPECT_TRUE(m.enabled(101) && m.enabled(550) && m.enabled(600));
  ASSERT_EQ(m.esym.size(), 1u);
  EXPECT_EQ(m.esym[0].pattern, "alpha");
  EXPECT_FALSE(m.elibsym_exists);
  EXPECT_TRUE(m.saved.empty());
}

TEST_F(OptionsTest, WarningLevels) {
  run({"-wlib(1)"});
  EXPECT_EQ(m.library_warning_level, 1);
  // Level 1 does not simply suppress everything from 400 upward: 1799 is in the set, but 1100 is
  // not.
  EXPECT_TRUE(m.library.test(400) && m.library.test(1799));
  EXPECT_FALSE(m.library.test(399) || m.library.test(1100));
  // A level above the range is taken as 4, the level at which nothing is suppressed for libraries,
  // so the set filled by -wlib(1) is emptied again.
  run({"-wlib(9)"});
  EXPECT_EQ(m.library_warning_level, 4);
  EXPECT_TRUE(m.library.empty());
  run({"-w1"});
  EXPECT_EQ(m.warning_level, 1);
  EXPECT_TRUE(m.main.test(400));
  // While record output is on, -w has no effect.
  s.record_output = true;
  run({"-w4"});
  EXPECT_EQ(m.warning_level, 1);
}

TEST_F(OptionsTest, SizesModelsAndLateChanges) {
  // Order matters here: -sp8 sets all four pointer sizes checked below, then -spN2 lowers pND and
  // pNP to 2 and leaves pFD and pFP at 8. The upper-case -SLD10 shows that size names are folded.
  run({"-sp8", "-spN2", "-smpD6", "-SLD10", "-sb9"});
  EXPECT_EQ(s.size(Size::pND), 2);
  EXPECT_EQ(s.size(Size::pNP), 2);
  EXPECT_EQ(s.size(Size::pFD), 8);
  EXPECT_EQ(s.size(Size::pFP), 8);
  EXPECT_EQ(s.size(Size::mpD), 6);
  EXPECT_EQ(s.size(Size::ld), 10);
  EXPECT_EQ(s.size(Size::b), 9);
  run({"-mL"});
  EXPECT_EQ(s.memory_model, 'L');
  // From the first module on, sizes are frozen: the word is answered with 75 and the int size
  // keeps its old value of 4.
  s.module_seen = true;
  EXPECT_EQ(run({"-si2"}), "75 too late to change sizes (option '-si2')\n");
  EXPECT_EQ(s.size(Size::i), 4);
  // The message shows the word after case folding, hence '-ms' for the '-mS' that was given.
  EXPECT_EQ(run({"-mS"}), "577 Mixed memory model (option '-ms')\n");
  EXPECT_EQ(run({"+macros"}), "75 too late to change sizes (option '+macros')\n");
}

TEST_F(OptionsTest, PreprocessorAndLanguageSettings) {
  // The words go through in one call and must stay silent; the checks below then read the fields
  // one by one. Some words build on others, so their order is part of the test.
  run({"-dFOO=Bar", "-dF(a,b)=a+b", "-uOLD", "-#dINC=1", "-cmsc", "-A", "-ze", "-$", "-t4",
       "-header(h\\pre.h)", "+ppw(asm)", "-rw(near)", "+rw(*ms)", "+cpp(cc)", "-cpp(.cxx)",
       "+lnt(opt)", "-printf(w2,wprintf,myprintf)", "-scanf(1,myscanf)",
       "-strong(AJX,Meters,Feet)", "-parent(Len,Meters)", "-father(Len,Feet)",
       "-index(c,Ix,Arr)", "-function(exit,die)", "-idlen(8,xp)", "-incvar(MYINC)",
       "-ident($@)", "-overload(1F)", "-template(0x3)", "-libdir(lib)", "+libh(x.h)",
       "-libclass(angle,foreign)", "-plus(&)", "-zero(500)", "-width(100,2)", "-:!"});
  EXPECT_EQ(out, "");
  // Definitions and the -u removal share one list in the order given, because a later entry can
  // change the meaning of an earlier one. The removal is the entry with define false.
  ASSERT_EQ(s.macros.size(), 4u);
  EXPECT_EQ(s.macros[0].name, "FOO");
  EXPECT_EQ(s.macros[0].value, "Bar");
  EXPECT_TRUE(s.macros[1].has_params);
  EXPECT_EQ(s.macros[1].params, "a,b");
  EXPECT_EQ(s.macros[1].value, "a+b");
  EXPECT_FALSE(s.macros[2].define);
  EXPECT_TRUE(s.macros[3].include_names);
  EXPECT_EQ(s.compiler, 2);
  EXPECT_TRUE(s.ansi && s.extensions && s.dollar_identifiers);
  EXPECT_TRUE(m.main.test(950));
  run({"-A"});
  EXPECT_FALSE(m.main.test(950));  // -A reports the non-ANSI words again
  EXPECT_EQ(s.tab_size, 4);
  EXPECT_EQ(s.headers, std::vector<std::string>{plat::normalize_path("h/pre.h")});
  ASSERT_EQ(s.reserved_words.size(), 2u);
  EXPECT_FALSE(s.reserved_words[0].add);
  EXPECT_EQ(s.reserved_words[1].item, "*ms");
  // An extension given without a dot receives one, so +cpp(cc) adds ".cc", while -cpp(.cxx) takes
  // an entry out of the list.
  EXPECT_EQ(s.cpp_extensions, (std::vector<std::string>{".cpp", ".cc"}));
  EXPECT_EQ(s.lnt_extensions, std::vector<std::string>{".opt"});
  // One option yields an entry per function name, both with the same argument position 2; the
  // leading w marks them as wide.
  ASSERT_EQ(s.printf_functions.size(), 2u);
  EXPECT_TRUE(s.printf_functions[0].wide);
  EXPECT_EQ(s.printf_functions[1].argument, 2);
  EXPECT_EQ(s.scanf_functions[0].name, "myscanf");
  ASSERT_EQ(s.strong.size(), 1u);
  EXPECT_EQ(s.strong[0].types, (std::vector<std::string>{"Meters", "Feet"}));
  // -father is stored in the same list as -parent and differs by the strict mark.
  EXPECT_TRUE(s.parents[1].strict);
  EXPECT_EQ(s.index_types[0].index_type, "Ix");
  EXPECT_EQ(s.functions[0].functions, std::vector<std::string>{"die"});
  EXPECT_EQ(s.idlen, 8);
  EXPECT_EQ(s.incvar, "MYINC");
  EXPECT_EQ(s.ident_chars, "$@");
  // The value is read as hexadecimal with or without a prefix: "1F" gives 0x1F, and "0x3" gives 3.
  EXPECT_EQ(s.overload_flags, 0x1Fu);
  EXPECT_EQ(s.template_flags, 3u);
  EXPECT_EQ(s.libclass, (std::vector<std::string>{"angle", "foreign"}));
  EXPECT_EQ(s.alternate_option, '&');
  EXPECT_EQ(m.zero_limit, 500);
  EXPECT_EQ(m.width, 100);
  EXPECT_EQ(m.colon, '!');
  // The alternate option character acts as '+'.
  run({"&fcp", "&&ftf"});
  EXPECT_TRUE(s.on(Flag::fcp));
  EXPECT_EQ(s.flag(Flag::ftf), 1);
}

TEST_F(OptionsTest, IncludeDirectories) {
  // Semicolons and commas both separate directories, blanks around a name are dropped, and a
  // separator is added to the end so that a file name can follow directly.
  run({"-iinc;other, third", "-ione"});
  const std::string sep(1, plat::path_separator());
  EXPECT_EQ(s.include_dirs, (std::vector<std::string>{"inc" + sep, "other" + sep, "third" + sep, "one" + sep}));
  run({"-i-"});
  EXPECT_TRUE(s.include_dirs.empty());
  // With the fim flag off, the text after -i is a single directory, so a semicolon or a blank can
  // be part of its name.
  run({"-fim", "-ia;b", "-imy dir"});
  EXPECT_EQ(s.include_dirs, (std::vector<std::string>{"a;b" + sep, "my dir" + sep}));
}

TEST_F(OptionsTest, HeightOption) {
  // In "-haFrs^^4" the a places the indicator above, F, r and s set their switches, "^^" is the
  // indicator and the final digit is the height. In the macro form "\s" stands for a blank.
  struct Case {
    const char* word;
    int height;
    bool above;
    const char* indicator;
    bool F, r, s;
    const char* macro;
  } cases[] = {
      {"-hb\x1e" "3", 3, false, "\x1e", false, false, false, ""},
      {"-haFrs^^4", 4, true, "^^", true, true, true, ""},
      {"-hm/in\\smacro/2", 2, false, "", false, false, false, "in macro"},
      {"-h1", 1, false, "_", false, false, false, ""},
  };
  for (const auto& c : cases) {
    // Fresh objects for every row, because switches such as F or r would otherwise still be on in
    // the rows that expect them off.
    MessageLayer l;
    Pass1Settings st;
    OptionProcessor op(st, l);
    op.process(c.word);
    EXPECT_EQ(l.height, c.height) << c.word;
    EXPECT_EQ(l.indicator_above, c.above) << c.word;
    EXPECT_EQ(l.indicator, c.indicator) << c.word;
    EXPECT_EQ(l.always_file, c.F) << c.word;
    EXPECT_EQ(l.repeat_line, c.r) << c.word;
    EXPECT_EQ(l.blank_after, c.s) << c.word;
    EXPECT_EQ(l.macro_indicator, c.macro) << c.word;
  }
}

TEST_F(OptionsTest, VerbosityOption) {
  struct Case {
    const char* word;
    unsigned bits;
    int interval;
    bool to_stderr;
  } cases[] = {
      {"-vm", kVerbModules, 0, false},   {"+vof", kVerbOptions | kVerbHeaders, 0, true},
      {"-vsih#12", kVerbMemory | kVerbIndirect | kVerbHierarchy | kVerbFileNumbers | kVerbLines, 12, false},
      {"-v", 0, 0, false},
  };
  for (const auto& c : cases) {
    // The rows share one message layer, so they also show that a word replaces the earlier set of
    // bits instead of adding to it; a bare -v leaves none.
    run({c.word});
    EXPECT_EQ(m.verbosity, c.bits) << c.word;
    EXPECT_EQ(m.verbosity_interval, c.interval) << c.word;
    EXPECT_EQ(m.verbosity_stderr, c.to_stderr) << c.word;
  }
  // Unlike -v, a bare +v keeps the bits and just adds stderr as a destination.
  run({"-vm", "+v"});
  EXPECT_EQ(m.verbosity, unsigned(kVerbModules));
  EXPECT_TRUE(m.verbosity_stderr);
  // Under -vo every option is echoed.
  EXPECT_EQ(run({"-vo", "-e5"}), "Option: -vo\nOption: -e5\n");
}

TEST_F(OptionsTest, OutputFilesAndUnitCheckout) {
  std::string dir = ::testing::TempDir();
  std::string outfile = dir + "skern1_os.txt";
  run({("-os(" + outfile + ")").c_str()});
  ASSERT_NE(m.out.file, nullptr);
  p.process("-zz");
  // Output is moved away from the file before the file is read back and removed.
  run({"-os(con)"});
  std::ifstream in(outfile);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "72 Bad option '-zz'\n");
  std::remove(outfile.c_str());
  // -os has replaced the channel of the fixture, so it is pointed at the string again; without
  // this run() would return nothing for the checks below.
  m.out = Channel{nullptr, &out};

  // A file that cannot be opened gives two messages: 76 with the normalized path, then 72 with the
  // word as it was typed.
  EXPECT_EQ(run({"-os(/nonexistent-dir/x)"}),
            "76 can't open file: \"" + plat::normalize_path("/nonexistent-dir/x") +
                "\"\n72 Bad option '-os(/nonexistent-dir/x)'\n");
  run({"-od(decl.txt)", "-ol(lib.txt)"});
  EXPECT_EQ(s.ol.name, "lib.txt");
  EXPECT_TRUE(s.od.given);
  EXPECT_EQ(s.od.name, "decl.txt");

  run({"-u"});
  EXPECT_TRUE(s.unit_checkout);
  EXPECT_FALSE(m.enabled(714) || m.enabled(1755));
  EXPECT_EQ(s.unit_checkout_limit, 20000);
  // --u sets the limit from the current nesting depth, one more than source_depth, so depth 3
  // gives 4; -u uses a fixed 20000.
  s.source_depth = 3;
  run({"--u"});
  EXPECT_EQ(s.unit_checkout_limit, 4);
  run({"-p(72)"});
  EXPECT_TRUE(s.preprocess_only);
  EXPECT_EQ(s.preprocess_width, 72);
  EXPECT_FALSE(m.enabled(750));
  EXPECT_EQ(m.verbosity, 0u);
}

TEST_F(OptionsTest, QviewSetsRecordFileAndHandOver) {
  run({"-qview(f.tmp,x)"});
  EXPECT_TRUE(s.record_output);
  EXPECT_EQ(s.record_file, "f.tmp");
  EXPECT_TRUE(s.has_pass2_argument);
  EXPECT_EQ(s.pass2_argument, "x");
  Pass1Settings s2;
  MessageLayer m2;
  OptionProcessor p2(s2, m2);
  // The '=' form names just the record file, so there is nothing to hand over to the second pass.
  p2.process("-qview=g.tmp");
  EXPECT_EQ(s2.record_file, "g.tmp");
  EXPECT_FALSE(s2.has_pass2_argument);
}

TEST_F(OptionsTest, SplitTakesTheNextWordAsArgument) {
  EXPECT_EQ(p.process("-esym"), 0);  // split off: 72 at once
  EXPECT_EQ(out, "72 Bad option '-esym'\n");
  out.clear();
  p.process("-split");
  // A nonzero result means the option still needs its argument. The caller passes that same number
  // back with the next word, and 0 reports that the option is complete.
  EXPECT_EQ(p.process("-esym"), 2);
  EXPECT_EQ(p.process("714,alpha", 2), 0);
  EXPECT_EQ(p.current(), "-esym(714,alpha)");
  ASSERT_EQ(m.esym.size(), 1u);
  EXPECT_EQ(p.process("-e"), 1);
  EXPECT_EQ(p.process("123", 1), 0);
  EXPECT_FALSE(m.enabled(123));
  EXPECT_EQ(p.process("-i"), 1);
  p.abandon_split();  // no word follows
  EXPECT_EQ(out, "72 Bad option '-i'\n");
}

TEST_F(OptionsTest, SingleLineSuppressionsFromLintComments) {
  // Just the !e words of a real lint comment take effect in this scan, so the comment opener
  // inside the string literal must be skipped along with its contents.
  p.scan_line_suppressions("x = \"/*lint !e1 */\"; /*lint -e2 !e550 !e7?? */ // lint !e3");
  EXPECT_TRUE(m.line_active);
  EXPECT_FALSE(m.enabled(550));
  EXPECT_FALSE(m.enabled(755));
  EXPECT_TRUE(m.enabled(1));   // inside a string literal
  EXPECT_TRUE(m.enabled(3));   // "// lint" is not a lint comment
  EXPECT_TRUE(m.enabled(2));   // -e2 is applied by the tokenizer, not here
  // Numbers after a !e word continue it, so 8 and 9? are suppressed as well, and 95 is covered by
  // 9?. The scan adds to what the line before left, which is why 550 is still off.
  p.scan_line_suppressions("//lint !e4 8 9? next 10");
  EXPECT_TRUE(m.enabled(550));
  EXPECT_FALSE(m.enabled(4) || m.enabled(8) || m.enabled(95));
  EXPECT_TRUE(m.enabled(10));  // after the first word that is no option or number
  // The last word of a // comment ends at the line end, LF or CR LF.
  for (const char* ln : {"int b @; //lint !e27\n", "int b @; //lint !e27\r\n", "//lint !e26 27\n"}) {
    p.scan_line_suppressions(ln);
    EXPECT_FALSE(m.enabled(27)) << ln;
  }
  // The tokenizer reaching the comment clears the set; 791 and 72 for odd words.
  p.begin_comment();
  // In the comment itself !e4 changes nothing, because the line scan has already dealt with it; 4
  // therefore stays enabled after the clearing.
  p.process_from_comment("!e4");
  EXPECT_TRUE(m.enabled(4));
  p.process_from_comment("-e5");
  // A !e word after an ordinary option draws 791, whereas !x is not a known form at all and draws
  // 72.
  p.process_from_comment("!e6");
  p.process_from_comment("!x");
  EXPECT_EQ(out, "791 unusual option sequence\n72 Bad option '!x'\n");
}

TEST_F(OptionsTest, SnapshotMatchesGolden) {
  apply_builtin_defaults(p);
  std::string log;
  // The log is connected after the defaults are applied, so anything they might log stays out of
  // the comparison.
  m.log = Channel{nullptr, &log};
  for (const char* w : {"+fhg", "-esym(714,alpha)", "-emacro((550),M)", "-sp8", "+vof",
                        "-elibsym(1714)", "-wlib(2)", "++ov(golden)"})
    p.process(w);
  std::ifstream in(std::string(SKERN1_FIXTURES) + "snapshot.golden", std::ios::binary);
  // Without the golden file the test stops here instead of comparing the log with empty text.
  ASSERT_TRUE(in.good());
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(log, golden.str());
}

TEST_F(OptionsTest, SummaryShowsSectionsStatesAndSizes) {
  run({"+fcp", "-si8"});
  p.print_summary(false);
  const char* titles[] = {"Error Inhibition Options (- inhibits and + enables error messages)",
                          "Size Options (default value(s))",
                          "Verbosity Options (- output to stdout only, + to stderr and stdout)",
                          "Flag Options", "Message Formatting Options", "Other Options",
                          "Compiler-dependency Options", "Compiler-dependency Keywords",
                          "---------------- END OF OPTIONS ---------------------"};
  std::size_t at = 0;
  for (const char* t : titles) {
    // The search starts at the previous title, so the loop checks the order of the sections as
    // well as their presence.
    std::size_t found = out.find(t, at);
    ASSERT_NE(found, std::string::npos) << t;
    at = found;
  }
  EXPECT_NE(out.find("fcp  (C++) Force C++ processing (ON)"), std::string::npos);
  EXPECT_NE(out.find("fab  abbreviated structures (OFF)"), std::string::npos);
  EXPECT_NE(out.find("-si#  (8)"), std::string::npos);
  // A leftover "%s" would mean that a template line was printed without its value.
  EXPECT_EQ(out.find("%s"), std::string::npos);
  const std::string last = "\n---------------- END OF OPTIONS ---------------------\n";
  // Guards the subtraction below, which is unsigned and would wrap around if the output were
  // shorter than the closing line.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  // No line is wider than the screen.
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
