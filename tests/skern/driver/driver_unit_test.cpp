// Unit tests of the driver's routing table, the composed pass-1 lines, the
// verbose report, the pre-scan and the usage paging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "driver.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "optfiles.h"
#include "skern/diagnostics.h"
#include "skern/settings.h"

namespace drv = skern::driver;

namespace {

// Collects routed lines as "L:", "1:" or "2:" followed by the text.
struct Recorder : drv::OptionSink {
  // Lines for all destinations go into one list, so a comparison checks the order across
  // destinations as well as the order within each.
  std::vector<std::string> lines;
  void line(drv::Dest d, std::string_view text) override {
    // A destination other than Late and P1 is tagged "2:", so a new enumerator would show up here
    // as pass 2.
    const char* tag = d == drv::Dest::Late ? "L:" : d == drv::Dest::P1 ? "1:" : "2:";
    lines.push_back(tag + std::string(text));
  }
};

// Returns everything in the stream from its start, wherever the position was. An update stream
// needs a flush or a repositioning between writing and reading. Reading stops at end of file,
// after which writing may go on, so a second call returns the old text plus the new.
std::string read_all(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // Chunks are appended by their counted length, so a NUL byte in the output is kept and a short
  // last chunk adds no stale bytes.
  return out;
}

// A scratch stream that goes away when closed. The Windows run-time's
// tmpfile() makes its file in the root of the current drive, where programs
// running side by side pick the same names and a losing one gets no stream;
// there the file is made in the temporary folder under a name of this
// process, and removed at closing ("D").
std::FILE* scratch_file() {
#ifdef _WIN32
  // Counts the files made by this process. MessageCapture holds two open at once, so the process
  // id alone would give both the same name.
  static int n = 0;
  std::string name = plat::with_trailing_separator(std::filesystem::temp_directory_path().string()) +
                     "tt_scratch_" + std::to_string(plat::process_id()) + "_" + std::to_string(n++) +
                     ".tmp";
  // The "b" keeps the run-time from turning "\n" into "\r\n" on the way out, so lengths and texts
  // are those the code wrote.
  return std::fopen(name.c_str(), "w+bD");
#else
  return std::tmpfile();
#endif
}

// Points the message streams at temporary files for one test.
struct MessageCapture {
  // Member initialisers run before the constructor body, so both streams are open by the time they
  // are handed to the message code.
  std::FILE* out = scratch_file();
  std::FILE* err = scratch_file();
  MessageCapture() {
    skern::set_message_streams(out, err);
    // The error flag outlives a single test, so it is cleared on entry and again on exit.
    // Otherwise one failing argument would make the next case look failed.
    skern::clear_error_flag();
  }
  ~MessageCapture() {
    // The streams are withdrawn before they are closed, so the message code is not left holding a
    // closed FILE pointer.
    skern::set_message_streams(nullptr, nullptr);
    skern::clear_error_flag();
    std::fclose(out);
    std::fclose(err);
  }
  // Returns standard output only. Text sent to the error stream is captured but not compared.
  std::string text() { return read_all(out); }
};

// The names overlap on purpose of the lookup cases: "laser" is also the start of "laserjet", which
// comes first, and both environment names begin with "ms". The compilers differ, so the -c line
// that comes out tells which block was picked.
skern::Settings two_printers_two_environs() {
  skern::Settings s;
  s.printers.resize(2);
  s.printers[0].name = "laserjet";
  s.printers[1].name = "laser";
  s.environs.resize(2);
  s.environs[0].name = "msdos";
  s.environs[0].compiler = "msc";
  s.environs[1].name = "msx";
  s.environs[1].compiler = "bc";
  return s;
}

// One argument and everything its routing is expected to cause. An empty message also means that
// the error flag must stay clear, and an empty check means that the state is not examined for that
// row.
struct RouteCase {
  std::string arg;
  std::vector<std::string> lines;
  std::string message;  // what is printed on standard output
  std::function<bool(const drv::DriverState&)> check;
};

// Each row is routed on a new DriverState, so rows don't depend on their order and can be added
// anywhere. Rejected arguments still return Ok: the refusal is seen only in the message and the
// error flag.
TEST(DriverRouting, EveryRowOfTheTable) {
  using S = const drv::DriverState&;
  // Letter case matters in some places only: -Cmsc passes and -cMSC is refused, yet -EMS matches
  // "msdos", the first block whose name starts that way. In "-ia;b,,c" the empty piece is dropped,
  // leaving three quoted lines. A bad letter need not discard the good ones: -xrhq reports an
  // error, but is still passed on and leaves 0x02 for h. For -xrlmu the bits are 0x04 for l, 0x01
  // for m and 0x60 for u, together 0x65.
  const std::vector<RouteCase> cases = {
      {"-cpp(cxx)", {"L:-cpp(cxx)"}, "", [](S s) { return !s.compiler_given; }},
      {"-cmsc", {"1:-cmsc"}, "", [](S s) { return s.compiler_given; }},
      {"-Cmsc", {"1:-Cmsc"}, "", nullptr},
      {"-cMSC", {}, "U8: option '-cMSC' is incorrect or incomplete \n", nullptr},
      {"-Cpp(x)", {}, "U8: option '-Cpp(x)' is incorrect or incomplete \n", nullptr},
      {"-dX=1", {"L:-dX=1"}, "", nullptr},
      {"-Uy", {"L:-Uy"}, "", nullptr},
      {"-ext(c,h)", {}, "",
       [](S s) { return s.default_ext == std::vector<std::string>{"c", "h"}; }},
      {"-ext(cxxx)", {}, "U8: option '-ext(cxxx)' is incorrect or incomplete \n",
       [](S s) { return s.default_ext == std::vector<std::string>{"cpp", "c"}; }},
      {"-emsx", {"1:-cbc"}, "", [](S s) { return s.environ_chosen->name == "msx"; }},
      {"-EMS", {"1:-cmsc"}, "", [](S s) { return s.environ_chosen->name == "msdos"; }},
      {"-eunix", {}, "U8: option '-eunix' is incorrect or incomplete \n",
       [](S s) { return s.environ_chosen == nullptr; }},
      {"-fcp", {}, "", [](S s) { return !s.force_cpp; }},
      {"-header(h.h)", {"L:\"-header(h.h)\""}, "", nullptr},
      {"-hmine", {"2:-hmine"}, "", nullptr},
      {"-ia;b,,c", {"1:\"-ia\"", "1:\"-ib\"", "1:\"-ic\""}, "", nullptr},
      {"-libclass(ansi)", {"L:-libclass(ansi)"}, "", [](S s) { return s.libclass_given; }},
      {"-lnt(x)", {"L:-lnt(x)"}, "", [](S s) { return !s.libclass_given; }},
      {"-l!", {"2:-l!"}, "", [](S s) { return s.OutputSelection == 0x12; }},
      {"-lxa,b", {"2:-lxa,b"}, "", nullptr},
      {"-lc", {"2:-lc"}, "", [](S s) { return s.OutputSelection == 0x1E; }},
      {"-li", {"2:-li"}, "", [](S s) { return s.OutputSelection == 0x1E; }},
      {"-lo", {}, "U8: option '-lo' is incorrect or incomplete \n", nullptr},
      {"-lodb", {"2:-lodb"}, "", nullptr},
      {"-lr1", {"2:-lr1"}, "", nullptr},
      {"-lrall", {"2:-lrall"}, "", nullptr},
      {"-lr3", {}, "U17:unknown option '-lr3' in command line\n", nullptr},
      {"-lt20", {"2:-lt20"}, "", nullptr},
      {"-lt1", {}, "U18:numeric value out of range in '-lt1'\n", nullptr},
      {"-lt21", {}, "U18:numeric value out of range in '-lt21'\n", nullptr},
      {"-le", {}, "U17:unknown option '-le' in command line\n", nullptr},
      {"-mL", {"1:-mL"}, "", [](S s) { return s.model_given; }},
      {"-mq", {}, "U17:unknown option '-mq' in command line\n", nullptr},
      {"-oout.lst", {"2:-oout.lst"}, "", [](S s) { return !s.screen_output; }},
      {"-rw(near)", {"1:-rw(near)"}, "", nullptr},
      {"-slaser", {"2:-slaser"}, "", nullptr},
      {"-sdot", {}, "U8: option '-sdot' is incorrect or incomplete \n", nullptr},
      {"-tb", {"2:-tb"}, "", [](S s) { return s.OutputSelection == 0x16; }},
      {"-th", {"2:-th"}, "", [](S s) { return s.OutputSelection == 0x14; }},
      {"-tn", {"2:-tn"}, "", [](S s) { return s.OutputSelection == 0x02; }},
      {"-to", {"2:-to"}, "", [](S s) { return s.OutputSelection == 0x1C; }},
      {"-tyes", {"2:-tyes"}, "", [](S s) { return s.OutputSelection == 0x1E; }},
      {"-tsh.hie", {"2:-tsh.hie"}, "", [](S s) { return s.OutputSelection == 0x12; }},
      {"-tq", {}, "U17:unknown option '-tq' in command line\n", nullptr},
      {"-.16", {"2:-.16"}, "", nullptr},
      {"-v", {"2:-v"}, "", [](S s) { return s.screen_output; }},
      {"-xno", {"2:-xno"}, "", [](S s) { return s.OutputSelection == 0x10; }},
      {"-xo", {"2:-xo"}, "", [](S s) { return s.OutputSelection == 0x06; }},
      {"-xy", {"2:-xy"}, "", [](S s) { return s.OutputSelection == 0x12; }},
      {"-xrhq", {"2:-xrhq"}, "U17:unknown option '-xrhq' in command line\n",
       [](S s) { return s.XrefRestrictions == 0x02; }},
      {"-xrlmu", {"2:-xrlmu"}, "", [](S s) { return s.XrefRestrictions == 0x65; }},
      {"-xrnone", {"2:-xrnone"}, "", [](S s) { return s.XrefRestrictions == 0; }},
      {"-xssaved", {"2:-xssaved"}, "",
       [](S s) { return s.save_xref == 2 && s.output_base() == "saved"; }},
      {"-xxold", {"2:-xxold"}, "", [](S s) { return s.skip_pass1 && s.xx_file == "old"; }},
      {"-xq", {}, "U17:unknown option '-xq' in command line\n", nullptr},
      {"-zwhatever", {}, "", nullptr},
      {"-q", {}, "U17:unknown option '-q' in command line\n", nullptr},
      {"-", {}, "U17:unknown option '-' in command line\n", nullptr},
      {"+fcp", {}, "", [](S s) { return s.force_cpp; }},
      {"+libclass(all)", {"L:+libclass(all)"}, "", [](S s) { return s.libclass_given; }},
      {"+rw(far)", {"L:+rw(far)"}, "", nullptr},
      {"(a b.c)", {"L:\"a b.c\""}, "",
       [](S s) { return s.have_source && s.output_base() == "a b"; }},
      {"dir.x/hello.c", {"L:\"dir.x/hello.c\""}, "",
       [](S s) { return s.output_base() == "dir.x/hello"; }},
  };
  // Shared by all rows. It must outlive each state, which holds a pointer to it and whose
  // environ_chosen points into its blocks.
  skern::Settings settings = two_printers_two_environs();
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.arg);
    // Built anew for each row, so captured text and error flag belong to this argument alone.
    MessageCapture capture;
    drv::DriverState st;
    st.settings = &settings;
    // The flag starts out set for the -fcp row alone, so that its check proves the option clears
    // it. The +fcp row starts from false and proves the opposite.
    st.force_cpp = c.arg == "-fcp";
    Recorder rec;
    EXPECT_EQ(drv::route_argument(c.arg, st, rec), drv::RouteResult::Ok);
    EXPECT_EQ(rec.lines, c.lines);
    EXPECT_EQ(capture.text(), c.message);
    // The flag must be set exactly when a message is expected, which catches both a silent failure
    // and a message that leaves no error behind.
    EXPECT_EQ(skern::error_flag(), !c.message.empty());
    if (c.check) {
      EXPECT_TRUE(c.check(st));
    }
  }
}

TEST(DriverRouting, QuestionMarkAsksForTheUsageAndSwitcharIsHonoured) {
  // State and recorder are shared by all calls below. The final comparison therefore also proves
  // that "-?" sent no line.
  drv::DriverState st;
  Recorder rec;
  EXPECT_EQ(drv::route_argument("-?", st, rec), drv::RouteResult::ShowUsage);

  // With '/' as switch character, '-' starts a file name and '/' an option.
  st.sw = '/';
  EXPECT_EQ(drv::route_argument("/dA", st, rec), drv::RouteResult::Ok);
  EXPECT_EQ(drv::route_argument("-dB", st, rec), drv::RouteResult::Ok);
  EXPECT_EQ(drv::route_argument("/ia;b", st, rec), drv::RouteResult::Ok);
  // The chosen switch character is carried into the output: "/ia;b" gives two options that both
  // begin with '/', while "-dB" is quoted as a file name.
  EXPECT_EQ(rec.lines,
            (std::vector<std::string>{"L:/dA", "L:\"-dB\"", "1:\"/ia\"", "1:\"/ib\""}));
}

// The three functions append to the same vector, so the expected list fixes the order of the calls
// as well as the order within each group.
TEST(DriverEnviron, BlockLinesInTheirOrder) {
  skern::EnvironBlock env;
  env.compiler = "msc";
  env.model = skern::kModelCompact;
  env.prep_vars = {{"B", "2"}, {"A", "1"}};  // newest first
  env.keywords = {"far", "near"};
  env.ipath_var = "INCL";
  // Semicolon and comma both separate directories, so this value gives three -i lines, each quoted
  // as a whole.
  env.inc_dir = "/i1;/i2,/i3";
  // Unlike the include directories, these stay together in a single +libdir option, with the
  // semicolon turned into a comma.
  env.stdhdr = "/usr/include;/opt/inc";
  std::vector<std::string> lines;
  drv::environ_compiler_lines(env, '-', lines);
  drv::environ_model_lines(env, '-', lines);
  drv::environ_detail_lines(env, '-', lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"-cmsc", "-mD", "-dB=2", "-dA=1", "+rw(far)",
                                             "+rw(near)", "-incvar=INCL", "\"-i/i1\"",
                                             "\"-i/i2\"", "\"-i/i3\"",
                                             "+libdir(/usr/include,/opt/inc)"}));

  // The small model needs no option. An empty string in this table means that no line is added,
  // not that an empty line is.
  const std::vector<std::pair<int, std::string>> models = {
      {skern::kModelSmall, ""}, {skern::kModelMedium, "-mP"}, {skern::kModelLarge, "-mL"}};
  for (const auto& [model, line] : models) {
    env.model = static_cast<std::int16_t>(model);
    std::vector<std::string> out;
    drv::environ_model_lines(env, '-', out);
    EXPECT_EQ(out, line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
  }
  // -1 stands for library classes that were not set and gives no option at all, so callers can
  // tell it from a real set of bits.
  EXPECT_EQ(drv::libclass_line(-1), "");
  EXPECT_EQ(drv::libclass_line(skern::kLibAngle | skern::kLibAnsi), "+libclass(angle,ansi)");
  // With all four low bits set, "all" is listed after the other three words and doesn't replace
  // them.
  EXPECT_EQ(drv::libclass_line(15), "+libclass(angle,foreign,ansi,all)");
}

// Each case changes a default state and settings through its setup, then compares the whole
// trailer, so a missing, extra or misplaced line fails.
TEST(DriverPass1Trailer, ComposedLinesFollowTheSettingsAndTheBlock) {
  struct Case {
    const char* name;
    std::function<void(drv::DriverState&, skern::Settings&)> setup;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"defaults, no block", [](drv::DriverState&, skern::Settings&) {},
       {"-$iobuf=2048", "-ext(lnt,cpp,c)", "-fnc", "+fdi"}},
      {"every global switch",
       [](drv::DriverState& st, skern::Settings&) {
         st.variable_headers = true;
         // A size of zero leaves out the $iobuf line, which the other cases show with 2048.
         st.iobuf_size = 0;
         st.extra_options = "-w2 +fxx";
         st.force_cpp = true;
         // The list given here replaces cpp and c, but "lnt" is still put in front of it, giving
         // -ext(lnt,c).
         st.default_ext = {"c"};
         st.nested_comments = true;
         st.mask = 127;
         st.tri_convert = false;
       },
       {"+fvh", "-w2 +fxx", "+fcp", "-ext(lnt,c)", "+fnc", "+fzh", "-ftg", "+fdi"}},
      {"first block, -c given on the command line",
       [](drv::DriverState& st, skern::Settings& s) {
         // No block is chosen, so the first one applies. The second is there to show that its "bc"
         // doesn't leak into the result.
         s.environs.resize(2);
         s.environs[0].compiler = "tc";
         s.environs[0].model = skern::kModelLarge;
         s.environs[0].prep_vars = {{"X", "1"}};
         s.environs[0].libclass = skern::kLibForeign;
         // The block's 'n' wins over nested_comments, which is set to true below, so the result is
         // -fnc.
         s.environs[0].comments = 'n';
         // The block's own options take the place of extra_options: "-block" comes out and
         // "-global" does not.
         s.environs[0].skern_options = "-block";
         s.environs[1].compiler = "bc";
         st.extra_options = "-global";
         st.nested_comments = true;
         // A compiler given on the command line suppresses the block's -c line, so no "-ctc" is
         // expected. The block's model, variables and library classes still come through.
         st.compiler_given = true;
       },
       {"-$iobuf=2048", "-block", "-ext(lnt,cpp,c)", "-mL", "-dX=1", "+libclass(foreign)",
        "-fnc", "+fdi"}},
      {"block chosen by -e, library classes given",
       [](drv::DriverState& st, skern::Settings& s) {
         s.environs.resize(2);
         s.environs[1].compiler = "bc";
         s.environs[1].libclass = skern::kLibAll;
         s.environs[1].comments = 'y';
         // The pointer goes into the vector, so it must be taken after the resize; growing the
         // vector later could leave it dangling. No -cbc line is expected here, because routing -e
         // has already sent one.
         st.environ_chosen = &s.environs[1];
         // Library classes given on the command line suppress the block's +libclass line, even
         // though the block asks for kLibAll.
         st.libclass_given = true;
       },
       {"-$iobuf=2048", "-ext(lnt,cpp,c)", "+fnc", "+fdi"}},
      {"switch character in composed options",
       [](drv::DriverState& st, skern::Settings&) {
         // The switch character replaces '-' only. Options that begin with '+' keep it, as +fdi
         // shows.
         st.sw = '/';
         st.tri_convert = false;
       },
       {"/$iobuf=2048", "/ext(lnt,cpp,c)", "/fnc", "/ftg", "+fdi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skern::Settings settings;
    drv::DriverState st;
    st.settings = &settings;
    c.setup(st, settings);
    EXPECT_EQ(drv::pass1_trailer(st), c.expected);
  }
}

TEST(DriverReport, OutputSelectionCompletionAndVerboseLines) {
  // Completion adds the bits a selection depends on. 0x08, the ARBRO call, brings in 0x10 for the
  // .hie file and 0x04, giving 0x1C; 0x02 and 0x10 each bring in 0x04 alone.
  const std::vector<std::pair<int, int>> completion = {
      {0x08, 0x1C}, {0x02, 0x06}, {0x10, 0x14}, {0x04, 0x04}, {0x00, 0x00}};
  for (const auto& [in, out] : completion)
    EXPECT_EQ(skern::completed_output_selection(static_cast<std::uint8_t>(in)), out) << in;

  struct Case {
    int sel, restrictions;
    const char* text;
  };
  // The restriction line needs the cross-reference bit 0x02 in the selection: 0x14 with 0x1A
  // prints none. In 0x1A, 0x02 names the library header symbols, 0x08 adds "defined, declared" and
  // 0x10 adds "used".
  const Case cases[] = {
      {0x16, 0x1A,
       "Output selected: cross-reference, .hie file\n"
       "Xref restricts: lib hdr symbols not defined, declared, or used\n"},
      {0x1E, 0x07,
       "Output selected: cross-reference, .hie file, call ARBRO\n"
       "Xref restricts: locals, macros, lib hdr symbols\n"},
      {0x06, 0x0A,
       "Output selected: cross-reference\nXref restricts: lib hdr symbols not defined or declared\n"},
      {0x06, 0x12, "Output selected: cross-reference\nXref restricts: lib hdr symbols not used\n"},
      {0x14, 0x1A, "Output selected: .hie file\n"},
      {0x06, 0x00, "Output selected: cross-reference\n"},
      // -xrs and -xru: the standard-header restrictions have no word.
      {0x06, 0x20, "Output selected: cross-reference\n"},
      {0x06, 0x64, "Output selected: cross-reference\nXref restricts: locals\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drv::verbose_report(static_cast<std::uint8_t>(c.sel),
                                  static_cast<std::uint8_t>(c.restrictions)),
              c.text);
}

TEST(DriverPrescan, MasksAndSettingsName) {
  // Hexadecimal needs a leading "0x" or "x", so "1f" is refused, as are a prefix without digits
  // and a value above 32 bits. -1 marks a refusal; the wide type keeps it apart from 4294967295,
  // which is valid.
  const std::vector<std::pair<std::string, long long>> numbers = {
      {"16", 16},      {"0x4000", 0x4000}, {"x1F", 0x1F}, {"1f", -1},
      {"0x", -1},      {"", -1},           {"4294967295", 0xFFFFFFFFll},
      {"4294967296", -1}};
  for (const auto& [text, value] : numbers) {
    std::uint32_t v = 0;
    bool ok = drv::parse_mask_number(text, v);
    EXPECT_EQ(ok, value >= 0) << text;
    if (ok) {
      EXPECT_EQ(v, static_cast<std::uint32_t>(value)) << text;
    }
  }

  MessageCapture capture;
  drv::DriverState st;
  // Masks add up over the arguments: -.16 and -.x1 give 17, while the double dot goes to the other
  // mask. -header(h.h) begins with -h but isn't taken as a settings name. The bad -.zz is reported
  // without ending the scan.
  drv::PrescanResult r =
      drv::prescan({"-.16", "-..0x20", "-.x1", "-header(h.h)", "-Hcustom", "a.c", "-.zz"}, st);
  EXPECT_EQ(st.DiagnosticsMask, 17u);
  EXPECT_EQ(st.OverrideMask, 0x20u);
  EXPECT_EQ(r.settings_name, "custom.how");
  EXPECT_FALSE(r.show_usage);
  EXPECT_EQ(capture.text(), "U17:unknown option '-.zz' in command line\n");

  // A name that has an extension keeps it. The expected text goes through normalize_path because
  // the result follows the platform's path form.
  EXPECT_EQ(drv::prescan({"-hdir.d/x.cfg"}, st).settings_name, plat::normalize_path("dir.d/x.cfg"));
  // The dot in "dir.d" belongs to the directory, so the file name still counts as having no
  // extension and gets ".how".
  EXPECT_EQ(drv::prescan({"-hdir.d/x"}, st).settings_name, plat::normalize_path("dir.d/x.how"));
  // The state is the one used above, yet the default name comes back: the settings name belongs to
  // each scan's result and isn't remembered.
  EXPECT_EQ(drv::prescan({"a.c"}, st).settings_name, "talmond.how");
  EXPECT_TRUE(drv::prescan({"-h", "a.c"}, st).show_usage);
  EXPECT_TRUE(drv::prescan({"a.c", "-?"}, st).show_usage);
  // Only the exact "-?" asks for the usage; a longer argument that starts the same way doesn't.
  EXPECT_FALSE(drv::prescan({"a.c", "-??"}, st).show_usage);
}

TEST(DriverUsage, PagesAfterTheFirstScreenful) {
  std::FILE* f = scratch_file();
  int waits = 0;
  // The callback stands in for the user's Enter key, so the test runs without a console and can
  // count the pauses.
  drv::print_usage(f, [&] { ++waits; });
  std::string text = read_all(f);
  std::fclose(f);
  EXPECT_EQ(waits, 1);

  const std::string prompt = "\n --- More follows ... press Enter to continue ---";
  size_t at = text.find(prompt);
  ASSERT_NE(at, std::string::npos);
  // Searching again from one past the first match proves that the prompt is printed only once.
  EXPECT_EQ(text.find(prompt, at + 1), std::string::npos);
  std::string before = text.substr(0, at);
  std::string after = text.substr(at + prompt.size());
  // Two banner lines and 22 usage lines fill the first screen.
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 21);
  // Usage lines carry their newline in front, so the first page ends without one and the prompt
  // supplies its own.
  EXPECT_TRUE(before.ends_with("\n -ofilename   : send output to filename rather than video display"));
  // rfind with position 0 can match only at the start, so this tests for a prefix: the second page
  // goes on with the very next option.
  EXPECT_EQ(after.rfind("\n +/-rw(keyword) : enable/disable specified keyword", 0), 0u);
  EXPECT_EQ(text.rfind("Usage: skern program[.c] project[.lnt] -option -option ...\n", 0), 0u);
  // 36 lines: 35 line starts, the prompt's own line start and the final end.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 37);
  EXPECT_NE(text.find("\n -p[(width)]  : write the preprocessed text instead (to the -o file, if given)\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n -xrhdclmsu     : restrict symbols from library Headers unless Def in "
                      "code or\n                  used in Code; restrict Local, Macros; don't "
                      "Show usages from\n                  library headers Unless symbol is "
                      "defined in the given header\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with(
      "\n -xxfile        : skip first pass and use file[.xie] as input to second pass\n"));
}

}  // namespace

namespace {

// A full device makes writes and closes fail as a full disk would.
std::FILE* open_full_device() { return std::fopen("/dev/full", "w"); }

// EXPECT_EXIT runs each block in a child process, since the failure ends the program. The exit
// code must be 1 and the pattern must match the child's whole error output. The two blocks reach
// different messages: 65536 characters fail during the write, a two-character line only at the
// close.
TEST(DriverTempFilesDeathTest, WriteAndCloseFailuresEndTheRun) {
  // This style starts the test program afresh for each child instead of only forking it, which
  // avoids inheriting locks held by other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Opening the device shows whether it exists here; no data is written through this handle.
  std::FILE* probe = open_full_device();
  if (!probe) GTEST_SKIP() << "no full device on this system";
  if (plat::path_separator() != '/') {
    // GTEST_SKIP returns from the test at once, so the probe has to be closed first.
    std::fclose(probe);
    GTEST_SKIP() << "the full device and its error texts are POSIX ones";
  }
  // The children open the device for themselves, so the probe isn't needed beyond this point.
  std::fclose(probe);

  // A line larger than the stream buffer fails while being written.
  EXPECT_EXIT(
      {
        drv::TempFiles files;
        files.pass1.file = open_full_device();
        files.line(drv::Dest::P1, std::string(1 << 16, 'x'));
      },
      ::testing::ExitedWithCode(1), "^U24: Can't write temporary file: No space left on device\n$");
  // A short line stays buffered and fails when the file is closed.
  EXPECT_EXIT(
      {
        drv::TempFiles files;
        files.pass2.file = open_full_device();
        files.line(drv::Dest::P2, "-v");
        files.close(files.pass2);
      },
      ::testing::ExitedWithCode(1), "^U25: Can't close temporary file: No space left on device\n$");
}

}  // namespace
