// Facts about files before a program trusts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fileinfo.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

struct CarpetaFi {
  fs::path dir;
  std::string antes = plat::current_directory();
  CarpetaFi() {
    static int n = 0;
    dir = fs::temp_directory_path() / ("tt_fileinfo_" + std::to_string(plat::process_id()) + "_" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~CarpetaFi() {
    plat::set_current_directory(antes);
    fs::remove_all(dir);
  }
};

TEST(FileInfo, PlainFilesAndContainment) {
  CarpetaFi c;
  fs::create_directories(c.dir / "d" / "sub");
  std::ofstream(c.dir / "d" / "sub" / "f") << "x";
  std::ofstream(c.dir / "fuera") << "x";
  fs::create_symlink(c.dir / "fuera", c.dir / "d" / "enlace");
  EXPECT_TRUE(plat::is_plain_file((c.dir / "d" / "sub" / "f").string()));
  EXPECT_FALSE(plat::is_plain_file((c.dir / "d" / "enlace").string()));
  EXPECT_FALSE(plat::is_plain_file((c.dir / "d" / "sub").string()));
  EXPECT_FALSE(plat::is_plain_file((c.dir / "nada").string()));

  std::string d = plat::canonical_path((c.dir / "d").string());
  EXPECT_EQ(plat::canonical_path((c.dir / "d" / "sub" / ".." / "sub" / "f").string()), d + "/sub/f");
  EXPECT_EQ(plat::canonical_path((c.dir / "d" / "enlace").string()), plat::canonical_path((c.dir / "fuera").string()));
  EXPECT_EQ(plat::canonical_path((c.dir / "nada").string()), "");
  struct Caso {
    std::string ruta, carpeta;
    bool dentro;
  };
  const Caso casos[] = {
      {"/a/b/c", "/a/b", true}, {"/a/b", "/a/b", false}, {"/a/bc", "/a/b", false},
      {"/a/b/c", "/", true},    {"/a", "", false},
  };
  for (const Caso& k : casos) EXPECT_EQ(plat::path_is_inside(k.ruta, k.carpeta), k.dentro) << k.ruta << " in " << k.carpeta;
}

}  // namespace
