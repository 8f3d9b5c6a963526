// skern1 of the Windows build reads a small Windows program (windows.h and
// stdio.h) under the MinGW profile written for it, without a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(ProfileWindows, WindowsAndCLibraryHeadersReadWithoutAMessage) {
  const char* bin = std::getenv("TT_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::string profile = std::string(bin) + "/profile-mingw32.lnt";
  ASSERT_TRUE(fs::exists(profile)) << profile;
  fs::path dir = fs::path(::testing::TempDir()) / ("profile_windows_" + std::to_string(plat::process_id()));
  fs::create_directories(dir);
  std::string module = std::string(PROFILE_FIXTURES) + "windows_stdio.c";
  std::string text = (dir / "windows_stdio.i").string();
  std::string qview = "-qview=" + (dir / "rec.tmp").string();
  std::string program = std::string(bin) + "/" + plat::program_file_name("skern1");
  // The status of skern1 is the number of messages.
  for (bool preprocess : {true, false}) {
    std::vector<std::string> args = {"skern1", qview, profile, module};
    if (preprocess) args.insert(args.begin() + 2, {"-p", "-ot(" + text + ")"});
    plat::SpawnResult r = plat::spawn_program(program, args);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, 0) << (preprocess ? "-p" : "");
  }
  std::ifstream in(text);
  std::stringstream s;
  s << in.rdbuf();
  // The declarations of both headers are in the text.
  EXPECT_NE(s.str().find("MessageBoxA"), std::string::npos);
  EXPECT_NE(s.str().find("snprintf"), std::string::npos);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
