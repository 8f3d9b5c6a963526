// Arguments of a started child: every character reaches it as given, however
// the platform passes a command line (on Windows one string that the child's
// run-time splits again, with its own rules for quotes and backslashes).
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

TEST(Process, ArgumentsWithQuotesBackslashesAndBlanksArriveUnchanged) {
  fs::path out = fs::temp_directory_path() /
                 ("tt_proc_" + std::to_string(plat::process_id()) + ".txt");
  const std::vector<std::string> cases = {
      "",                  // an empty argument is still an argument
      "plain",
      "two words",
      "tab\there",
      "\"quoted\"",
      "in\"side",
      "back\\slash",
      "trailing\\",        // a backslash before the closing quote
      "trailing blank\\",
      "dir\\\\\"x",        // backslashes followed by a quote
      "\\\\server\\share",
      "-qview(SKERN000.TMP,C:\\temp\\SKERN001.TMP)",
      "%PATH% ^& | < > ;",
  };
  std::string probe = probe_path();
  std::vector<std::string> args = {probe, out.string(), "0"};
  args.insert(args.end(), cases.begin(), cases.end());
  auto r = plat::spawn_program(probe, args);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_status, 0);

  std::ifstream in(out);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  in.close();
  fs::remove(out);
  // The probe writes one argument a line; "tab\there" has no line end in it.
  EXPECT_EQ(got, cases);
}

TEST(Process, ExitStatusesComeBackWhole) {
  fs::path out = fs::temp_directory_path() /
                 ("tt_proc_status_" + std::to_string(plat::process_id()) + ".txt");
  std::string probe = probe_path();
  for (int status : {0, 1, 3, 127, 255}) {
    auto r = plat::spawn_program(probe, {probe, out.string(), std::to_string(status)});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, status);
  }
  fs::remove(out);
}

TEST(Process, ProgramFileNamesAndSeparatorsAgree) {
  // A program found by name is the platform's file name of it.
  std::string self = plat::self_path();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(plat::file_exists(self));
  std::string dir = plat::directory_part(self);
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(plat::is_directory_end(dir.back()));
  EXPECT_TRUE(plat::file_exists(dir + plat::program_file_name("tt_child_probe")));
}

}  // namespace
