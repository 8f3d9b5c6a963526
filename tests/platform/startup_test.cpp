// What a program learns about how it was started.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "platform/startup.h"

namespace fs = std::filesystem;

namespace {

TEST(Startup, CommandLineAndModule) {
  std::string linea = plat::process_command_line();
  std::string yo = plat::self_path();
  ASSERT_FALSE(linea.empty());
  // The program name comes first (quoted when it holds a blank).
  EXPECT_TRUE(linea.find(fs::path(yo).filename().string()) != std::string::npos) << linea;
  EXPECT_NE(plat::module_handle(), nullptr);
  EXPECT_EQ(plat::startup_show_mode(10), 10);
  EXPECT_EQ(plat::module_path_of(reinterpret_cast<const void*>(&plat::module_handle)), yo);
}

}  // namespace
