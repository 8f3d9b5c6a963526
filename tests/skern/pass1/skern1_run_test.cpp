// skern1's run in-process: Ctrl-C during the module loop ends the run with
// 317 and the driver's temporary files deleted, and the -p(n) line breaker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module_loop.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/env.h"

namespace {

TEST(Skern1Run, InterruptEndsTheRunWith317AndDeletesTheDriverFiles) {
  // A death test's child on Windows runs the test again from its start, in a
  // process of its own: it finds the folder through the environment.
  std::string dir;
  if (auto given = plat::get_env("TT_SKERN1_RUN_DIR")) {
    dir = *given;
  } else {
    dir = ::testing::TempDir() + "skern1_run_interrupt_" + std::to_string(plat::process_id()) + "/";
    plat::set_env("TT_SKERN1_RUN_DIR", dir);
  }
  ASSERT_TRUE(plat::make_directory(dir));
  std::ofstream(dir + "a.c") << "int a;\n";
  for (const char* f : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"}) std::ofstream(dir + f) << "x";
  std::vector<std::string> args = {"-qview(" + dir + "SKERN000.TMP," + dir + "SKERN001.TMP)",
                                   "-os(" + dir + "out.txt)", "-width(0)", dir + "a.c"};
  EXPECT_EXIT(
      {
        skern1::Pass1Run run;
        run.on_module_start = [] { plat::raise_interrupt_flag(); };
        run.run(args);
      },
      ::testing::ExitedWithCode(2), "");
  std::ifstream in(dir + "out.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "U38/317: Program interrupt");
  for (const char* f : {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"})
    EXPECT_FALSE(plat::file_exists(dir + f)) << f;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  plat::set_env("TT_SKERN1_RUN_DIR", std::nullopt);
}

TEST(Skern1Run, PreprocessedLinesBreakBeforeATokenPastTheWidth) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"int a = 1;\n", 80, "int a = 1;\n"},
      {"int a = 1;\n", 5, "int a\n= 1;\n"},
      {"f(\"a b c\", 'x y');\n", 8, "f(\"a b c\",\n'x y');\n"},
      {"s = \"q\\\" r\";\n", 4, "s =\n\"q\\\" r\";\n"},
      {"averyveryverylongword x\n", 4, "averyveryverylongword\nx\n"},
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(skern1::wrap_preprocessed(c.text, c.width), c.expected);
  }
}

}  // namespace
