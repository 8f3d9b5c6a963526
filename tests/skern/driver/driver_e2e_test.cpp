// End-to-end runs of the real skern program. Each test gets a fresh
// directory with a working folder (the current directory of the run), a
// temporary folder (TMP) and a bin folder (the only PATH entry) that holds
// copies of skern and of the stand-in pass program under the pass names.
// The stand-in records its argument vector and copies of the option files
// it was named, so the tests compare whole option files byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "skern_e2e.h"

namespace fs = std::filesystem;
using skern_e2e::EnvChanges;
using skern_e2e::read_text;
using skern_e2e::RunResult;
using skern_e2e::write_file;

namespace {

// Runs the driver as a child process and judges it by its exit status, its console text, the
// arguments the pass received and the files left in the temporary folder. SetUp lays out bin/ and
// a small settings file, a test adjusts these, and run() starts the program. run() empties the log
// folder first, so pass_started, pass_argv and given describe the latest run alone. The temporary
// folder is not emptied, so a second run in one test can meet files of the first. Three names
// recur: SKERN000.TMP is the late file, SKERN001.TMP the pass-2 option file and SKERN002.TMP the
// pass-1 option file.
class DriverRun : public skern_e2e::ChainTest {
 protected:
  DriverRun() : ChainTest("skern_driver_") {}

  void SetUp() override {
    ChainTest::SetUp();
    for (const char* d : {"bin", "log"}) fs::create_directories(root_ / d);
    copy_program("skern", "skern");
    install_pass("skern1");
    install_pass("skern2");
    // A plain run without this file ends with U14, so each test starts with a valid one. Tests
    // that need other settings overwrite it before calling run().
    write_file(work() / "talmond.how", "tab = 4\n");
  }

  fs::path bin() const { return root_ / "bin"; }
  fs::path log() const { return root_ / "log"; }
  std::string tmp_file(const char* name) const { return (tmp() / name).string(); }

  void copy_program(const std::string& from, const std::string& as) {
    fs::copy_file(program(from), bin() / plat::program_file_name(as), fs::copy_options::overwrite_existing);
  }
  void install_pass(const std::string& name) { copy_program("tt_fake_pass", name); }
  void remove_pass(const std::string& name) { fs::remove(bin() / plat::program_file_name(name)); }

  // Runs the copy of skern in bin/ (its only PATH entry) with `args`; `env`
  // adds or (with nullopt) removes variables.
  RunResult run(const std::vector<std::string>& args, const EnvChanges& env = {},
                const std::string& input = "") {
    EnvChanges vars = {{"PATH", bin().string()},
                       {"TT_FAKE_PASS_DIR", log().string()},
                       {"TT_FAKE_PASS_STATUS", std::nullopt}};
    // The caller's entries are applied last and so replace the defaults, even PATH. The program is
    // started by its full path, so a changed PATH affects only what it looks up itself.
    for (const auto& [k, v] : env) vars[k] = v;
    // A leftover argv file would make pass_started() true for a run that never reached a pass.
    for (const auto& e : fs::directory_iterator(log())) fs::remove(e.path());
    return run_program(bin() / plat::program_file_name("skern"), args, vars, input);
  }

  bool pass_started() const { return fs::exists(log() / "argv"); }
  // Gives one element per recorded line, with the program path at index 0, so the -qview argument
  // is at 1 and, for the first pass, its option file at 2.
  std::vector<std::string> pass_argv() const {
    std::vector<std::string> lines;
    std::istringstream in(read_text(log() / "argv"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The copy of an option file the pass was given.
  std::string given(const char* name) const { return read_text(log() / name); }
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp())) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare against lists in name order.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string pass1_program() const { return (bin() / plat::program_file_name("skern1")).string(); }
  std::string pass2_program() const { return (bin() / plat::program_file_name("skern2")).string(); }

};

const char* kUsageStart = "Usage: skern program[.c] project[.lnt] -option -option ...";
const char* kMore = "\n --- More follows ... press Enter to continue ---";

TEST_F(DriverRun, NoArgumentsPrintsThePagedUsageEvenWithEnvironmentWords) {
  // The environment words include a source name, x.c, yet the usage still appears: only an empty
  // command line counts here. The newline answers the paging prompt.
  RunResult r = run({}, {{"SKERN", "-dA"}, {"TALMOND", "x.c"}}, "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kUsageStart), std::string::npos);
  EXPECT_NE(r.out.find(kMore), std::string::npos);
  EXPECT_FALSE(pass_started());
  EXPECT_TRUE(temp_files().empty());

  // Help needs no settings file; the end of the input also continues the
  // paging.
  fs::remove(work() / "talmond.how");
  r = run({"-?"}, {}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kUsageStart), std::string::npos);
  EXPECT_NE(r.out.find(kMore), std::string::npos);
  EXPECT_FALSE(pass_started());
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(DriverRun, OptionsWithoutSourcePrintTheUsageAndLeaveNoFiles) {
  // The first list has options but no source. The second names a source, but a bare -h still asks
  // for the usage; with a name attached, as in -hother, it selects a settings file instead.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-dX", "-ia", "-oout"}, std::vector<std::string>{"-h", "a.c"}}) {
    RunResult r = run(args, {}, "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(kUsageStart), std::string::npos);
    EXPECT_FALSE(pass_started());
    EXPECT_TRUE(temp_files().empty());
  }
}

TEST_F(DriverRun, DefaultSettingsWithoutEnvironBlock) {
  RunResult r = run({"hello.c", "-dDEBUG", "-ofile.lst", "-iinc;sys", "util.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string p1 = tmp_file("SKERN002.TMP"), p2 = tmp_file("SKERN001.TMP"),
                    late = tmp_file("SKERN000.TMP");
  // The first pass gets two arguments: the late file's name and the pass-2 file joined in
  // -qview(...), then its own option file.
  EXPECT_EQ(pass_argv(), (std::vector<std::string>{pass1_program(),
                                                   "-qview(" + late + "," + p2 + ")", p1}));
  // -iinc;sys is split at the semicolon into two quoted lines that go ahead of the defaults.
  // Sources and -d options follow the defaults in command-line order, so -dDEBUG stands between
  // hello.c and util.c. -ofile.lst is absent because it belongs to the second pass.
  EXPECT_EQ(given("SKERN002.TMP"),
            "\"-iinc\"\n\"-isys\"\n-$iobuf=2048\n-ext(lnt,cpp,c)\n-fnc\n+fdi\n"
            "\"hello.c\"\n-dDEBUG\n\"util.c\"\n");
  // The pass-2 file begins with the name of the pass-1 file, followed by the options meant for the
  // second pass.
  EXPECT_EQ(given("SKERN001.TMP"), p1 + "\n-ofile.lst\n");
  // The late file is gone; its name is the record file of the first pass.
  EXPECT_EQ(temp_files(), (std::vector<std::string>{"SKERN001.TMP", "SKERN002.TMP"}));
  EXPECT_NE(r.out.find("Output selected: cross-reference, .hie file\n"
                       "Xref restricts: lib hdr symbols not defined, declared, or used\n"),
            std::string::npos);
}

TEST_F(DriverRun, EnvironBlocksAndSettingsShapeThePass1File) {
  write_file(work() / "talmond.how",
       "cpp_ext = cc\n"
       "cpp_ext = hh\n"
       "skern_options = -w3\n"
       "mask = on\n"
       "tri_convert = no\n"
       "headers = variable\n"
       "buffersize = 2048,2048,0\n"
       "default_ext = c\n"
       "environ unix\n"
       "  compiler = bc\n"
       "environ msdos\n"
       "  compiler = msc\n"
       "  model = large\n"
       "  prep_var = A = 1\n"
       "  prep_var = B\n"
       "  keyword = far\n"
       "  inc_var = INCL\n"
       "  inc_dir = /i1;/i2\n"
       "  libdir = /lib1;/lib2\n"
       "  libclass = angle,ansi\n"
       "  comments = nest\n"
       "  skern_options = -block\n"
       "environ msx\n"
       "  compiler = tc\n");
  // "ms" is a prefix of msdos and msx: the first in the file wins.
  RunResult r = run({"-ims", "-ems", "(a b.c)", "-mS"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The msdos block is inserted where -ems stood, after -ims and before -mS, so its -mL comes
  // ahead of the user's -mS. The cpp_ext and prep_var entries come out in reverse order, while
  // inc_dir and libdir keep theirs. A prep_var without a value gets 1, so B becomes -dB=1. The
  // block's -block takes the place of the general -w3.
  EXPECT_EQ(given("SKERN002.TMP"),
            "+cpp(hh)\n+cpp(cc)\n\"-ims\"\n-cmsc\n-mL\n-dB=1\n-dA=1\n+rw(far)\n-incvar=INCL\n"
            "\"-i/i1\"\n\"-i/i2\"\n+libdir(/lib1,/lib2)\n-mS\n"
            "+fvh\n-block\n-ext(lnt,c)\n+libclass(angle,ansi)\n+fnc\n+fzh\n-ftg\n+fdi\n"
            "\"a b.c\"\n");

  // Without -e the first block applies after the scan, less what -c gave.
  r = run({"-ctc", "x.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The unix block's bc leaves no line because -ctc was given. That block has no skern_options of
  // its own, so the general -w3 appears this time.
  EXPECT_EQ(given("SKERN002.TMP"),
            "+cpp(hh)\n+cpp(cc)\n-ctc\n+fvh\n-w3\n-ext(lnt,c)\n-fnc\n+fzh\n-ftg\n+fdi\n"
            "\"x.c\"\n");
}

TEST_F(DriverRun, FileListLinesReachTheLateItems) {
  // The lines cover a CRLF ending, a blank line, a name with a space held in parentheses, a
  // description of 60 characters and a name with no description.
  write_file(work() / "list.txt",
       "one.c  first module\r\n"
       "\n"
       "(two words.c) " + std::string(60, 'd') + "\n"
       "three.c\n");
  RunResult r = run({"-dX", "-flist.txt", "-dY"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The list's items stand where -f stood, between -dX and -dY. The blank line adds nothing, the
  // carriage return is dropped, the 60 characters are cut to 47, and a missing description becomes
  // an empty pair of quotes.
  EXPECT_EQ(given("SKERN002.TMP"),
            "-$iobuf=2048\n-ext(lnt,cpp,c)\n-fnc\n+fdi\n-dX\none.c\"first module\"\n"
            "two words.c\"" + std::string(47, 'd') + "\"\nthree.c\"\"\n-dY\n");

  r = run({"-fmissing.txt", "a.c"});
  EXPECT_EQ(r.status, 1);
  // Taking everything from U14 to the end shows that nothing is printed after the message. If U14
  // were absent, substr would throw and the test would fail.
  EXPECT_EQ(r.out.substr(r.out.find("U14")), "U14:can't open missing.txt\n");
  EXPECT_FALSE(pass_started());
  EXPECT_EQ(temp_files(), std::vector<std::string>{"SKERN002.TMP"});
}

TEST_F(DriverRun, EnvironmentWordsComeBeforeTheCommandLine) {
  // Spaces and tabs both separate the words of a variable. The expected order is SKERN, then
  // TALMOND, then the command line.
  RunResult r = run({"-dC", "x.c"}, {{"SKERN", "-dA1 \t-dA2"}, {"TALMOND", "-dB"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(given("SKERN002.TMP"),
            "-$iobuf=2048\n-ext(lnt,cpp,c)\n-fnc\n+fdi\n-dA1\n-dA2\n-dB\n-dC\n\"x.c\"\n");
}

TEST_F(DriverRun, SwitcharChangesTheOptionCharacter) {
  // With / as the option character, -y.c is an ordinary source name. The driver's own minus
  // options change to / as well, while +fdi keeps its plus sign.
  RunResult r = run({"/dX", "-y.c", "/xrl"}, {{"SWITCHAR", "/"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string p2 = tmp_file("SKERN001.TMP"), late = tmp_file("SKERN000.TMP");
  EXPECT_EQ(pass_argv()[1], "/qview(" + late + "," + p2 + ")");
  EXPECT_EQ(given("SKERN002.TMP"), "/$iobuf=2048\n/ext(lnt,cpp,c)\n/fnc\n+fdi\n/dX\n\"-y.c\"\n");
  EXPECT_EQ(given("SKERN001.TMP"), tmp_file("SKERN002.TMP") + "\n/xrl\n");
}

TEST_F(DriverRun, OptionErrorsAreAllReportedThenTheRunEnds) {
  RunResult r = run({"-xrhq", "-lt30", "-cnone", "a.c"});
  EXPECT_EQ(r.status, 1);
  // One search string holds all three messages, so their order and the absence of text between
  // them are checked too.
  EXPECT_NE(r.out.find("U17:unknown option '-xrhq' in command line\n"
                       "U18:numeric value out of range in '-lt30'\n"
                       "U8: option '-cnone' is incorrect or incomplete \n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());
  // The pass-2 file and the late file are deleted; the pass-1 file stays.
  EXPECT_EQ(temp_files(), std::vector<std::string>{"SKERN002.TMP"});

  // DiagnosticsMask bit 0x01 keeps the late file.
  r = run({"-.1", "-q", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(temp_files(), (std::vector<std::string>{"SKERN000.TMP", "SKERN002.TMP"}));
  // The late file holds the source line, which a successful run places at the end of the pass-1
  // file.
  EXPECT_EQ(read_text(tmp() / "SKERN000.TMP"), "\"a.c\"\n");

  // So does saving the cross-reference data.
  fs::remove(tmp() / "SKERN000.TMP");
  // Both files must go before the next run, or the listing could pass on files left by the -.1
  // run.
  fs::remove(tmp() / "SKERN002.TMP");
  r = run({"-xs", "-q", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(temp_files(), (std::vector<std::string>{"SKERN000.TMP", "SKERN002.TMP"}));
}

TEST_F(DriverRun, ScreenChoiceAndVerboseFollowTheSettings) {
  struct Case {
    std::string how;
    std::vector<std::string> args;
    std::string p2_tail;  // the pass-2 lines after the pass-1 file's name
    bool verbose;
  };
  // io = video adds -v to the pass-2 file unless an output file is named. With io = device, a -v
  // from the user appears twice. Turning verbose off for skern removes the "Output selected" text,
  // while doing so for vetch leaves it.
  const std::vector<Case> cases = {
      {"io = video\n", {"a.c"}, "-v\n", true},
      {"io = video\n", {"-oout.lst", "a.c"}, "-oout.lst\n", true},
      {"io = device\n", {"-v", "a.c"}, "-v\n-v\n", true},
      {"verbose = skern = no\n", {"a.c"}, "", false},
      {"verbose = vetch = no\n", {"a.c"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    write_file(work() / "talmond.how", c.how);
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(given("SKERN001.TMP"), tmp_file("SKERN002.TMP") + "\n" + c.p2_tail);
    EXPECT_EQ(r.out.find("Output selected: ") != std::string::npos, c.verbose) << r.out;
  }
}

TEST_F(DriverRun, UnreadableMaskEndsTheRunAfterTheSettings) {
  RunResult r = run({"-.0xzz", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("U17:unknown option '-.0xzz' in command line\n"), std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());
  // Other option errors leave the pass-1 file behind; after this one the folder is empty.
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(DriverRun, NoOutputSelected) {
  RunResult r = run({"-xn", "-tn", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("U6:no output options selected\n"), std::string::npos) << r.out;
  EXPECT_FALSE(pass_started());
}

TEST_F(DriverRun, SkipFirstPassAndSaveRules) {
  // -xx without a file stops at once.
  RunResult r = run({"-xx", "-q", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("D10: need an output file with -xxfile\n"), std::string::npos) << r.out;
  // -q is an unknown option and would give U17, so the missing U17 shows that the run ended at -xx
  // before -q was reported.
  EXPECT_EQ(r.out.find("U17"), std::string::npos);
  EXPECT_FALSE(pass_started());

  r = run({"-xsa", "-xxb", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Error: A17: Can't use -xsfile and -xxfile at the same time\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());

  // -xx starts the second pass on the saved file; no source is needed.
  r = run({"-xxold"}, {{"TT_FAKE_PASS_STATUS", "1"}});
  EXPECT_EQ(r.status, 1);
  // The second pass gets a "$", the saved file and the pass-2 file. The name old has no extension,
  // so .xie is added.
  EXPECT_EQ(pass_argv(), (std::vector<std::string>{pass2_program(), "$", "old.xie",
                                                   tmp_file("SKERN001.TMP")}));
  EXPECT_EQ(given("SKERN001.TMP"), tmp_file("SKERN002.TMP") + "\n-xxold\n");
}

TEST_F(DriverRun, SavedCrossReferenceNamesTheRecordFile) {
  write_file(work() / "talmond.how", "xref_save = yes\n");
  RunResult r = run({"src/hello.c", "util.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // With no name given, the record file takes the first source's path with .c replaced by .xie, so
  // src/ is kept and util.c plays no part.
  EXPECT_EQ(pass_argv()[1], "-qview(src/hello.xie," + tmp_file("SKERN001.TMP") + ")");
  EXPECT_EQ(given("SKERN001.TMP"), tmp_file("SKERN002.TMP") + "\n-xs\n");

  r = run({"-xsdb.dat", "hello.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // A name attached to -xs wins over the one derived from the source, and its own extension is
  // kept.
  EXPECT_EQ(pass_argv()[1], "-qview(db.dat," + tmp_file("SKERN001.TMP") + ")");
  EXPECT_EQ(given("SKERN001.TMP"), tmp_file("SKERN002.TMP") + "\n-xsdb.dat\n");
}

TEST_F(DriverRun, DiagnosticsBitsHaltOrShortenThePassCommand) {
  const std::string p1 = tmp_file("SKERN002.TMP"), p2 = tmp_file("SKERN001.TMP"),
                    late = tmp_file("SKERN000.TMP");
  RunResult r = run({"-.0x10", "a.c"});
  EXPECT_EQ(r.status, 0);
  // Bit 0x10 prints the command instead of starting it. The -qview argument is shown in quotes,
  // though the pass itself would receive it without them.
  EXPECT_NE(r.out.find("Halted at: " + pass1_program() + " \"-qview(" + late + "," + p2 +
                       ")\" " + p1 + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());

  r = run({"-.4", "a.c"});
  EXPECT_EQ(r.status, 0);
  // Bit 4 drops the pass-2 file from the argument, leaving -qview= with only the late file's name.
  EXPECT_EQ(pass_argv(), (std::vector<std::string>{pass1_program(), "-qview=" + late, p1}));

  r = run({"-.4", "-xxsaved.x"});
  EXPECT_EQ(r.status, 0);
  // With the first pass skipped, the same bit prints the second pass's command and does not start
  // it.
  EXPECT_NE(r.out.find("Halted at: " + pass2_program() + " $ saved.x " + p2 + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());

  r = run({"-.0x4000", "a.c"});
  EXPECT_NE(r.out.find("Using: diagnostics = 0x4000, override = 0x0\n"), std::string::npos)
      << r.out;
}

TEST_F(DriverRun, ExitStatusIsThePassStatus) {
  // 7 differs from the 0 and 1 that the driver gives for its own endings in these tests, so it can
  // only have come from the pass.
  RunResult r = run({"a.c"}, {{"TT_FAKE_PASS_STATUS", "7"}});
  EXPECT_EQ(r.status, 7);
  EXPECT_TRUE(pass_started());
}

TEST_F(DriverRun, MissingPassProgram) {
  remove_pass("skern1");
  RunResult r = run({"a.c"});
  EXPECT_NE(r.status, 0);
  // Code 2 is "file not found" on either platform (ENOENT, ERROR_FILE_NOT_FOUND).
  EXPECT_EQ(r.err, "U31: Couldn't invoke " + plat::program_file_name("skern1") + ": " +
                       plat::error_text(2) + "\n");
  EXPECT_TRUE(temp_files().empty());

  // A search name longer than the file-name buffer ends the run.
  install_pass("skern1");
  // The first PATH entry alone is over 1100 characters, so the search ends at it and never reaches
  // bin, where skern1 is present again.
  r = run({"a.c"}, {{"PATH", "/" + std::string(1100, 'p') + ":" + bin().string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("U35: INTERNAL ERROR - File name buffer #1 overflow\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());
}

TEST_F(DriverRun, PlantedLinkAtATemporaryNameIsRefused) {
  const fs::path victim = root_ / "victim";
  write_file(victim, "precious\n");
  std::error_code ec;
  // SKERN001.TMP is the pass-2 file, created after the late file, so the run has already made one
  // file of its own when it meets the link.
  fs::create_symlink(victim, tmp() / "SKERN001.TMP", ec);
  if (ec) GTEST_SKIP() << "this system's run-time cannot make symbolic links: " << ec.message();
  RunResult r = run({"a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "U23: Can't open temporary file: Too many levels of symbolic links\n");
  // Opening the file through the link would have emptied or overwritten the target.
  EXPECT_EQ(read_text(victim), "precious\n");
  EXPECT_FALSE(pass_started());
  // The link is not ours to delete; the late file created before it is gone.
  EXPECT_TRUE(fs::is_symlink(tmp() / "SKERN001.TMP"));
  EXPECT_FALSE(fs::exists(tmp() / "SKERN000.TMP"));
}

TEST_F(DriverRun, TemporaryDirectoryChoice) {
  fs::create_directories(work() / "fromsettings");
  fs::create_directories(root_ / "temp");
  struct Case {
    std::string how;
    std::optional<std::string> tmp, temp;
    std::string expected_p1;
  };
  // The settings file's tmp wins over TMP. With TMP removed, TEMP is used, and its trailing slash
  // is not doubled. With neither variable, the bare name puts the files in the working folder.
  const std::vector<Case> cases = {
      {"tmp = fromsettings\n", tmp().string(), std::nullopt,
       plat::normalize_path("fromsettings/SKERN002.TMP")},
      {"tab = 4\n", std::nullopt, (root_ / "temp/").string(), (root_ / "temp/SKERN002.TMP").string()},
      {"tab = 4\n", std::nullopt, std::nullopt, "SKERN002.TMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_p1);
    write_file(work() / "talmond.how", c.how);
    RunResult r = run({"a.c"}, {{"TMP", c.tmp}, {"TEMP", c.temp}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // This must be an ASSERT: without a recorded start, index 2 below would be past the end of the
    // vector.
    ASSERT_TRUE(pass_started());
    EXPECT_EQ(pass_argv()[2], c.expected_p1);
  }
}

TEST_F(DriverRun, SettingsErrorsAreReportedThenTheRunEnds) {
  // width is a known identifier in the wrong place and bogus is unknown, so they give different
  // messages. Both are expected from one run, which shows that reading goes on after the first
  // error.
  write_file(work() / "talmond.how", "tab = 4\nwidth = 80\nbogus = 1\n");
  RunResult r = run({"a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("talmond.how at 2: A18: identifier in wrong section of talmond.how\n"
                       "  width = 80\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("talmond.how at 3: A5:unknown or unexpected identifier\n  bogus = 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(pass_started());
  EXPECT_TRUE(temp_files().empty());

  // -h names another settings file, with .how added.
  write_file(work() / "other.how", "tab = 99\n");
  r = run({"-hother", "a.c"});
  EXPECT_EQ(r.status, 1);
  // The name other.how in the message shows that the default file, still holding its own errors,
  // was not the one read.
  EXPECT_NE(r.out.find("other.how at 1: A7:illegal value for TAB=nn"), std::string::npos) << r.out;

  fs::remove(work() / "talmond.how");
  r = run({"a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("U14:can't open talmond.how\n"), std::string::npos) << r.out;
  EXPECT_TRUE(temp_files().empty());
}

}  // namespace

namespace {

// The real first pass, when this tree builds it, accepts the way the driver
// starts it (it refuses any start that does not come from the driver).
TEST_F(DriverRun, RealFirstPassAcceptsTheDriversStart) {
  if (!fs::exists(program("skern1")))
    GTEST_SKIP() << "skern1 is not built in this tree";
  copy_program("skern1", "skern1");
  remove_pass("skern2");
  write_file(work() / "a.c", "int n;\n");
  // The two masks cover both forms of the start: -.0 gives -qview(late,pass-2 file) and -.4 gives
  // -qview=late.
  for (const char* mask : {"-.0", "-.4"}) {
    SCOPED_TRACE(mask);
    RunResult r = run({mask, "a.c"});
    // Only the refusal text is checked. The exit status is left open, since the run may still fail
    // for lack of a second pass.
    EXPECT_EQ(r.out.find("skern1 should only be run through skern"), std::string::npos) << r.out;
  }
}

}  // namespace
