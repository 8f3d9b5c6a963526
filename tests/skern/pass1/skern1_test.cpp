// skern1 run as a program: the refusal of direct use, the built-in message
// layout, '?', environment words, the option snapshot and the fatal stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Skern1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    program = std::string(bin) + "/" + plat::program_file_name("skern1");
    dir = ::testing::TempDir() + "skern1_e2e_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
          std::to_string(plat::process_id()) + "/";
    ASSERT_TRUE(plat::make_directory(dir));
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "skern1");
    plat::SpawnResult r = plat::spawn_program(program, args);
    EXPECT_TRUE(r.started);
    return r.exit_status;
  }
  std::string qview() const { return "-qview=" + dir + "rec.tmp"; }

  std::string program, dir;
};

TEST_F(Skern1Test, RefusesDirectUse) {
  EXPECT_EQ(run({}), 0);
  // With -qview not first, no option is processed: -os would create its file.
  EXPECT_EQ(run({"-os(" + dir + "out.txt)", qview(), "-zz"}), 0);
  EXPECT_FALSE(plat::file_exists(dir + "out.txt"));
  // The same options after -qview are processed.
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz"}), 1);
  EXPECT_TRUE(plat::file_exists(dir + "out.txt"));
}

TEST_F(Skern1Test, BuiltInDefaultsGiveTheCodedLayout) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz", "-e72", "-yy"}), 1);
  EXPECT_EQ(read_file(dir + "out.txt"), "U38/72: Bad option '-zz'\n");
}

TEST_F(Skern1Test, LintObjectModuleEndsTheRunWithTheCounter) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "-zz", "m.LOB", "-yy"}), 1);
  EXPECT_EQ(read_file(dir + "out.txt"), "U38/72: Bad option '-zz'\n");  // -yy was never read
}

TEST_F(Skern1Test, SummaryIsPrintedAndTheRunGoesOn) {
  EXPECT_EQ(run({qview(), "-os(" + dir + "out.txt)", "?", "-zz"}), 1);
  std::string out = read_file(dir + "out.txt");
  std::string tail = "---------------- END OF OPTIONS ---------------------\nU38/72: Bad option '-zz'\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_NE(out.find("Flag Options"), std::string::npos);
  EXPECT_NE(out.find("fhg  hierarchy uses graph. chars (ON)"), std::string::npos);
}

TEST_F(Skern1Test, EnvironmentWordIsExpandedAndReadAgain) {
  std::ofstream(dir + "x.lnt") << "-os(" << dir << "out.txt) -zz\n";
  auto home = plat::get_env("HOME");
  ASSERT_TRUE(plat::set_env("HOME", dir.substr(0, dir.size() - 1)));
  int status = run({qview(), "%HOME%\\x.lnt"});
  plat::set_env("HOME", home);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(dir + "out.txt"), "U38/72: Bad option '-zz'\n");
}

TEST_F(Skern1Test, SnapshotMatchesGolden) {
  EXPECT_EQ(run({qview(), "-esym(714,alpha)", "-emacro((550),M)", "-sp8", "-os(" + dir + "out.txt)",
                 "-elibsym(1714)", "-wlib(2)", "+vof", "-ov(" + dir + "snap.txt)", "++ov(golden)"}),
            0);
  EXPECT_EQ(read_file(dir + "snap.txt"), read_file(std::string(SKERN1_FIXTURES) + "snapshot.golden"));
}

TEST_F(Skern1Test, FatalMessageWritesTheErrorLogAndEndsWithCounterPlusOne) {
  EXPECT_EQ(run({qview(), "-width(0)", "-os(" + dir + "out.txt)", "-ov(" + dir + "log.txt)", "-zz",
                 dir + "missing.lnt", "-yy"}),
            3);
  EXPECT_EQ(read_file(dir + "log.txt"), "ERROR 307 Can't open indirect file: " + dir + "missing.lnt\n");
  EXPECT_EQ(read_file(dir + "out.txt"), "U38/72: Bad option '-zz'\nU38/307: Can't open indirect file: " +
                                            dir + "missing.lnt\n");
  // -zero: status 0 even after the fatal stop.
  EXPECT_EQ(run({qview(), "-zero", dir + "missing.lnt"}), 0);
}

}  // namespace
