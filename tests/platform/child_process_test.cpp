// Children started without waiting: their status, a time-out, a kill and
// redirected output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

std::string probe_path() {
  auto v = plat::get_env("TT_BIN_DIR");
  std::string dir = v ? *v : plat::directory_part(plat::self_path());
  return plat::with_trailing_separator(dir) + plat::program_file_name("tt_child_probe");
}

fs::path temp_dir(const char* tag) {
  fs::path p = fs::temp_directory_path() /
               (std::string("tt_child_") + tag + "_" + std::to_string(plat::process_id()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(ChildProcess, WaitGivesTheExitStatusAndRepeats) {
  fs::path dir = temp_dir("wait");
  const std::string probe = probe_path();
  plat::ChildProcess c = plat::start_child(probe, {probe, (dir / "o").string(), "5", "x"});
  ASSERT_TRUE(c.started);
  EXPECT_NE(c.pid, 0u);
  ASSERT_TRUE(plat::wait_child(c, 10000));
  EXPECT_EQ(c.exit_status, 5);
  EXPECT_TRUE(plat::wait_child(c, 0));  // already ended: answers at once
  EXPECT_EQ(c.exit_status, 5);
  EXPECT_FALSE(plat::process_alive(c.pid));
  fs::remove_all(dir);
}

TEST(ChildProcess, TimeOutThenKill) {
  plat::ChildProcess c = plat::start_child("/bin/sleep", {"sleep", "30"});
  ASSERT_TRUE(c.started);
  EXPECT_FALSE(plat::wait_child(c, 50));
  EXPECT_TRUE(plat::process_alive(c.pid));
  EXPECT_TRUE(plat::kill_child(c));
  ASSERT_TRUE(plat::wait_child(c, 10000));
  EXPECT_EQ(c.exit_status, 128 + 9);
  EXPECT_FALSE(plat::kill_child(c));  // nothing left to kill
}

TEST(ChildProcess, OutputGoesToTheGivenFiles) {
  fs::path dir = temp_dir("out");
  plat::ChildOutput out{(dir / "stdout").string(), (dir / "stderr").string()};
  plat::ChildProcess c = plat::start_child("/bin/ls", {"ls", "/nonexistent-tt-path", "/"}, out);
  ASSERT_TRUE(c.started);
  ASSERT_TRUE(plat::wait_child(c, 10000));
  EXPECT_NE(c.exit_status, 0);
  std::ifstream o(out.stdout_path), e(out.stderr_path);
  std::stringstream so, se;
  so << o.rdbuf();
  se << e.rdbuf();
  EXPECT_NE(so.str().find("tmp"), std::string::npos);
  EXPECT_NE(se.str().find("nonexistent-tt-path"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ChildProcess, MissingProgramIsNotStarted) {
  plat::ChildProcess c = plat::start_child("/nonexistent/program", {"x"});
  EXPECT_FALSE(c.started);
  EXPECT_NE(c.error, 0);
  EXPECT_FALSE(plat::wait_child(c, 0));
}

}  // namespace
