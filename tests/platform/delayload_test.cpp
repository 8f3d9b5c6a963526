// Binding library functions on first use.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/delayload.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/startup.h"

namespace fs = std::filesystem;

namespace {

struct Carpeta {
  fs::path dir;
  std::string antes = plat::current_directory();
  Carpeta() {
    static int n = 0;
    dir = fs::temp_directory_path() / ("tt_delay_" + std::to_string(plat::process_id()) + "_" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Carpeta() {
    plat::set_current_directory(antes);
    fs::remove_all(dir);
  }
};

using Coseno = double (*)(double);

TEST(DelayLoad, BindsFromTheCurrentFolderAtFirstUse) {
  Carpeta c;
  // The maths library, reached under a product-style name in the folder.
  double (*cos_ptr)(double) = &::cos;
  std::string libm = plat::module_path_of(reinterpret_cast<const void*>(cos_ptr));
  ASSERT_FALSE(libm.empty());
  fs::create_symlink(libm, c.dir / plat::library_file_name("tt_mates"));
  ASSERT_TRUE(plat::set_current_directory(c.dir.string()));
  EXPECT_EQ(plat::delay_load_path("tt_mates"), fs::canonical(c.dir).string() + "/" + plat::library_file_name("tt_mates"));
  auto f = reinterpret_cast<Coseno>(plat::bind_on_first_use("tt_mates", "cos"));
  EXPECT_EQ(f(0.0), 1.0);
}

TEST(DelayLoadDeathTest, MissingLibraryOrFunctionEndsTheProcess) {
  Carpeta c;
  ASSERT_TRUE(plat::set_current_directory(c.dir.string()));
  EXPECT_EXIT(plat::bind_on_first_use("tt_no_existe", "f"), ::testing::ExitedWithCode(plat::kDelayLoadNoLibrary),
              "delay-load failure: cannot load library 'libtt_no_existe.so'");
  double (*cos_ptr)(double) = &::cos;
  fs::create_symlink(plat::module_path_of(reinterpret_cast<const void*>(cos_ptr)),
                     c.dir / plat::library_file_name("tt_mates2"));
  EXPECT_EXIT(plat::bind_on_first_use("tt_mates2", "tt_no_such_function"),
              ::testing::ExitedWithCode(plat::kDelayLoadNoFunction),
              "delay-load failure: function 'tt_no_such_function' not found in library 'libtt_mates2.so'");
}

}  // namespace
