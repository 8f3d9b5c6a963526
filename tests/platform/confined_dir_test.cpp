// Files inside one folder: writes and reads stay inside it, whatever links
// lie in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/confined_dir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

struct Confinado : ::testing::Test {
  fs::path raiz, fuera;
  std::unique_ptr<plat::ConfinedDir> dir;
  bool enlaces = false;  // the run-time can make symbolic links here
  void SetUp() override {
    static int n = 0;
    fs::path base = fs::temp_directory_path() /
                    ("tt_confined_" + std::to_string(plat::process_id()) + "_" + std::to_string(++n));
    fs::remove_all(base);
    raiz = base / "raiz";
    fuera = base / "fuera";
    fs::create_directories(raiz / "sub");
    fs::create_directories(fuera);
    std::ofstream(fuera / "secreto") << "fuera";
    std::error_code ec;
    fs::create_directory_symlink(fuera, raiz / "enlace", ec);
    enlaces = !ec;
    if (enlaces) fs::create_symlink(fuera / "secreto", raiz / "sub" / "fichero_enlace", ec);
    dir = plat::ConfinedDir::open(raiz.string());
    ASSERT_NE(dir, nullptr);
  }
  void TearDown() override {
    dir.reset();
    fs::remove_all(raiz.parent_path());
  }
  bool escribe(const std::string& relativa, const std::string& texto) {
    std::FILE* f = dir->create_write(relativa, false);
    if (!f) return false;
    bool ok = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
    return std::fclose(f) == 0 && ok;
  }
  std::string lee(const std::string& relativa) {
    std::FILE* f = dir->open_read(relativa);
    if (!f) return "<none>";
    std::string r;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.append(buf, n);
    std::fclose(f);
    return r;
  }
};

TEST_F(Confinado, WritesReadsRenamesAndRemovesInsideTheFolder) {
  ASSERT_TRUE(dir->make_dirs("a/b c/d"));
  ASSERT_TRUE(escribe("a/b c/d/f.part", "uno"));
  ASSERT_TRUE(escribe("a/b c/d/f.part", "dos"));  // emptied, then written
  ASSERT_TRUE(dir->rename("a/b c/d/f.part", "a/b c/d/f"));
  EXPECT_EQ(lee("a/b c/d/f"), "dos");
  EXPECT_FALSE(fs::exists(raiz / "a/b c/d/f.part"));
  EXPECT_TRUE(dir->remove("a/b c/d/f"));
  EXPECT_EQ(lee("a/b c/d/f"), "<none>");
  EXPECT_TRUE(dir->make_dirs("a/b c/d"));  // already there
}

TEST_F(Confinado, BadPathsAreRefused) {
  for (const char* ruta : {"", "/abs", "a//b", "./a", "a/..", "../fuera/secreto", "a/"}) {
    SCOPED_TRACE(ruta);
    EXPECT_FALSE(dir->make_dirs(ruta));
    EXPECT_EQ(dir->create_write(ruta, false), nullptr);
    EXPECT_EQ(dir->open_read(ruta), nullptr);
  }
  // A folder is not a file, a file not a folder.
  EXPECT_EQ(dir->open_read("sub"), nullptr);
  ASSERT_TRUE(escribe("f", "x"));
  EXPECT_FALSE(dir->make_dirs("f/g"));
}

TEST_F(Confinado, NoLinkInsideTheFolderIsFollowed) {
  if (!enlaces) GTEST_SKIP() << "no symbolic links here";
  EXPECT_FALSE(dir->make_dirs("enlace/nueva"));
  EXPECT_EQ(dir->create_write("enlace/a.txt", false), nullptr);
  EXPECT_EQ(dir->create_write("sub/fichero_enlace", false), nullptr);
  EXPECT_EQ(lee("enlace/secreto"), "<none>");
  EXPECT_EQ(lee("sub/fichero_enlace"), "<none>");
  EXPECT_FALSE(dir->rename("enlace/secreto", "robado"));
  EXPECT_FALSE(dir->remove("enlace/secreto"));
  // Nothing changed outside.
  EXPECT_FALSE(fs::exists(fuera / "nueva"));
  EXPECT_FALSE(fs::exists(fuera / "a.txt"));
  std::ifstream s(fuera / "secreto");
  std::stringstream t;
  t << s.rdbuf();
  EXPECT_EQ(t.str(), "fuera");
  // A file renamed over a link replaces the link, not its target.
  ASSERT_TRUE(escribe("sub/nuevo", "dentro"));
  ASSERT_TRUE(dir->rename("sub/nuevo", "sub/fichero_enlace"));
  EXPECT_EQ(lee("sub/fichero_enlace"), "dentro");
  EXPECT_FALSE(fs::is_symlink(raiz / "sub" / "fichero_enlace"));
}

TEST(ConfinedDir, AMissingRootCannotBeOpened) {
  EXPECT_EQ(plat::ConfinedDir::open((fs::temp_directory_path() / "tt_no_such_root_x").string()), nullptr);
}

}  // namespace
