// The page writer: page geometry from the PRINTER block, footers, form
// length, style bytes, setup/reset sequences with -l! and sk2ab_init, and
// the PostScript form of a line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/capture.h"
#include "pass2.h"
#include "platform/process.h"
#include "skern/settings.h"

namespace {

namespace fs = std::filesystem;

// Reads the file in binary so that form feeds, escape bytes and line ends are compared exactly as
// written. A file that can't be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Page heading hook. It writes through line() like body text, so it uses up one line of the page's
// limit.
void heading(skern2::Pass2& run) { run.writer.line("HEAD " + std::to_string(run.writer.page())); }

// Each test calls setup(), writes lines and ends with finish(), which closes the listing and
// returns its bytes. A test may repeat this cycle, since every round uses the same file_.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time from writing to each
    // other's listing.
    file_ = fs::temp_directory_path() /
            ("skern2_page_" + std::to_string(plat::process_id()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".lst");
  }
  void TearDown() override { fs::remove(file_); }

  // Sets up a run from settings text, as skern2 does after reading them.
  std::unique_ptr<skern2::Pass2> setup(const std::string& settings, bool append = false) {
    auto run = std::make_unique<skern2::Pass2>();
    skern::testing_support::MessageCapture capture;
    EXPECT_TRUE(skern::parse_settings(settings, "t.how", run->settings)) << capture.out();
    run->opt.append = append;
    skern2::choose_printer(*run);
    run->page.output_name = file_.string();
    // The hook is in place before the writer starts, so page 1 already carries its heading.
    run->writer.heading = heading;
    run->writer.open(*run, false, append);
    run->writer.start();
    return run;
  }
  std::string finish(skern2::Pass2& run, bool forced = false) {
    // The order shows in the bytes: end_page() completes the last page, finish() adds the closing
    // sequences after it, and close() comes before the read so that no output is still buffered.
    run.writer.end_page();
    run.writer.finish(forced);
    run.writer.close();
    return slurp(file_);
  }
  fs::path file_;
};

// A footer costs two lines, an empty one and its text: 60 - 6 - 2 = 52 with a top margin of 6, and
// 60 - 2 = 58 for the global footer, which a printer block without its own inherits. The left
// margin comes off the width: 90 - 10 = 80.
TEST_F(PageTest, LineLimitFromMarginsAndFooter) {
  struct Case {
    const char* settings;
    int lines, width;
  } cases[] = {
      {"tab = 4\n", 60, 78},
      {"tab = 4\nprinter p\n linepp = 60\n top_margin = 6\n footer = 'F'\n", 52, 78},
      {"tab = 4\nfooter = 'global'\nprinter p\n width = 90\n left_margin = 10\n", 58, 80},
  };
  for (const Case& c : cases) {
    auto run = setup(c.settings);
    EXPECT_EQ(run->page.lines, c.lines) << c.settings;
    EXPECT_EQ(run->page.width, c.width) << c.settings;
    finish(*run);
  }
}

TEST_F(PageTest, MarginsHeadingsAndCentredFooter) {
  auto run = setup(
      "tab = 4\nprinter p\n linepp = 12\n top_margin = 2\n left_margin = 3\n width = 73\n"
      " footer = '%cPage footer'\n");
  // 12 lines less 2 of top margin and 2 of footer leave 8. The texts below are built on that
  // number, so the test stops here if it differs.
  ASSERT_EQ(run->page.lines, 8);
  for (int i = 1; i <= 9; ++i) run->writer.line("line " + std::to_string(i) + "   ");
  std::string page1 = "\n\n   HEAD 1\n";
  for (int i = 1; i <= 7; ++i) page1 += "   line " + std::to_string(i) + "\n";
  page1 += "\n   " + std::string(29, ' ') + "Page footer\n\f";
  // Page 2 holds three lines, so five empty ones push the footer down to its usual place.
  std::string page2 = "\n\n   HEAD 2\n   line 8\n   line 9\n" + std::string(5, '\n') + "\n   " +
                      std::string(29, ' ') + "Page footer\n\f";
  EXPECT_EQ(finish(*run), page1 + page2);
}

TEST_F(PageTest, FooterWithPercentAndFormLength) {
  auto run = setup("tab = 4\nprinter p\n linepp = 10\n formlength = 14\n footer = '%%x'\n");
  run->writer.line("only");
  // Two lines used of 8, so six empty ones follow, then the footer's two make 10. With a form
  // length of 14, four more line ends replace the form feed. The doubled percent sign prints as
  // one.
  std::string want = "HEAD 1\nonly\n" + std::string(6, '\n') + "\n%x\n" + std::string(4, '\n');
  EXPECT_EQ(finish(*run), want);
}

// Byte 1 turns italics on, 2 bold on, and 4 ends whichever is active. Both '\esc' and the decimal
// '\27' stand for 0x1B. The sequences nest: initialize surrounds setup, and reset precedes
// cleanup.
TEST_F(PageTest, StyleBytesAndSequences) {
  auto run = setup(
      "tab = 4\ninitialize = '<I>'\ncleanup = '<C>'\nprinter p\n setup = '<S>'\n reset = '<R>'\n"
      " italics_on = '\\esc[3m'\n italics_off = '\\27[23m'\n bold_on = '<b>'\n bold_off = '</b>'\n");
  // Octal escapes stop after three digits; a hex escape before "bold" would take the b as another
  // digit.
  run->writer.line("a\001it\004 b\002bold\004");
  EXPECT_EQ(finish(*run), "<I><S>HEAD 1\na\x1b[3mit\x1b[23m b<b>bold</b>\n\f<R><C>");
}

TEST_F(PageTest, AppendingWithoutReinitialising) {
  const char* settings =
      "tab = 4\ninitialize = '<I>'\ncleanup = '<C>'\nprinter p\n setup = '<S>'\n reset = '<R>'\n"
      " sk2ab_init = no\n";
  {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // setup() opens the file to append.
    std::ofstream(file_, std::ios::binary) << "old\n";
    auto run = setup(settings, true);
    run->writer.line("x");
    EXPECT_EQ(finish(*run), "old\nHEAD 1\nx\n\f");
  }
  {
    // An abnormal end sends the closing sequences whatever -l! says.
    std::ofstream(file_, std::ios::binary) << "old\n";
    auto run = setup(settings, true);
    run->writer.line("x");
    EXPECT_EQ(finish(*run, true), "old\nHEAD 1\nx\n\f<R><C>");
  }
}

// A prolog file in a folder of its own, made the current folder while it lives.
struct PrologFolder {
  // Initialised before the constructor body changes folder, so it holds the folder to return to.
  // The folder name depends on the process id alone, so two of these must not be alive at once.
  fs::path dir, cwd = fs::current_path();
  explicit PrologFolder(const std::string& text)
      : dir(fs::temp_directory_path() / ("skern2_ps_" + std::to_string(plat::process_id()))) {
    fs::create_directories(dir);
    std::ofstream(dir / "talmond.ps", std::ios::binary) << text;
    fs::current_path(dir);
  }
  ~PrologFolder() {
    // Leaves the folder before deleting it, as some platforms refuse to remove the current one.
    // The error code keeps remove_all from throwing out of the destructor.
    fs::current_path(cwd);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(PageTest, PostScriptPagesAndEscapes) {
  std::string out;
  {
    PrologFolder prolog("%!PS\r\n%prolog\n");
    // The four numbers become ytop, x, the font size and the line step yo. '\lf' splits the
    // closing text in two, and the page count goes in after its %%Trailer line.
    auto run = setup("tab = 4\nprinter ps\n postscript = 700 40 10 11 '%%Trailer\\lfend'\n left_margin = 0\n");
    run->writer.line("f(x) \\ y \001it\004");
    out = finish(*run);
  }
  // The prolog's CR is gone and the size comments follow its first line. Parentheses and
  // backslashes are escaped, and each change of style starts a new string, even an empty one after
  // the last style byte.
  EXPECT_EQ(out,
            "%!PS\n%%BoundingBox: 0 0 595 842\n%%DocumentMedia: A4 595 842 0 () ()\n%prolog\n"
            "/t {/y ytop def g} def\n/ytop 700 def\n/x 40 def\n/yo 11 def\n"
            "/fo /Courier findfont 10 scalefont def\n/bo /Courier-Bold findfont 10 scalefont def\n"
            "/io /Courier-Oblique findfont 10 scalefont def\n"
            "/bio /Courier-BoldOblique findfont 10 scalefont def\n"
            "/lo /CLD findfont 10 scalefont def\n"
            "/f {fo setfont} bind def\n/i {io setfont} bind def\n/b {bo setfont} bind def\n"
            "/bi {bio setfont} bind def\n/l {lo setfont} bind def\n"
            "%%EndProcSet\n%%EndProlog\n"
            "%%BeginSetup\n/setpagedevice where {pop << /PageSize [595 842] >> setpagedevice} if\n%%EndSetup\n"
            "%%Page: X 1\nsave t f\n(HEAD 1)s n\n(f\\(x\\) \\\\ y )s i(it)s f()s n\nshowpage restore\n"
            "%%Trailer\n%%Pages: 1\nend");
}

// The text's left edge keeps the last column on the paper: the settings'
// x when the line fits, else the line centred; the paper's size goes to
// the header and the setup.
TEST_F(PageTest, PostScriptPaperAndMargin) {
  PrologFolder prolog("%!PS\n%%EndComments\n");
  // With x at 36, 78 columns end at 36 + 561.6 = 597.6 pt: too wide for A4's 595, so the line is
  // centred at (595 - 561.6) / 2 = 16.7, but within Letter's 612.
  struct Case {
    const char* block;
    const char* x;
    const char* media;
  } cases[] = {
      {" postscript = yes\n", "/x 16.7 def", "%%DocumentMedia: A4 595 842"},           // 78 columns of 7.2 pt
      {" postscript = yes\n paper = letter\n", "/x 36 def", "%%DocumentMedia: Letter 612 792"},
      {" postscript = yes\n width = 72\n", "/x 36 def", "[595 842]"},               // 518.4 pt fit
      {" postscript = landscape\n", "/x 36 def", "90 rotate 0 -842 translate"},  // along the long side
      {" postscript = 744 1in 12 12\n", "/x 1in def", "[595 842]"},                // not a number: as written
  };
  for (const Case& c : cases) {
    auto run = setup(std::string("tab = 4\nprinter ps\n") + c.block);
    run->writer.line("x");
    std::string out = finish(*run);
    EXPECT_NE(out.find(c.x), std::string::npos) << c.block << out;
    EXPECT_NE(out.find(c.media), std::string::npos) << c.block << out;
  }
}

}  // namespace
