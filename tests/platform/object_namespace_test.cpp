// The per-user namespace directory is used only when it is safe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ipc_test_util.h"
#include "platform/object_namespace.h"
#include "platform/shared_memory.h"

namespace {

namespace fs = std::filesystem;
using ipc_test::PrivateNamespace;

// The whole run works in a namespace of its own, so that it can run beside
// other trees' tests; the tests below make their own inside that.
class ProcessNamespace : public testing::Environment {
 public:
  void SetUp() override { ns_ = new PrivateNamespace; }
  void TearDown() override { delete ns_; }

 private:
  PrivateNamespace* ns_ = nullptr;
};
testing::Environment* const g_process_namespace =
    testing::AddGlobalTestEnvironment(new ProcessNamespace);

TEST(ObjectNamespace, RefusesDirectoriesOthersCouldUse) {
  PrivateNamespace ns;
  fs::path real = ns.dir / "real";
  fs::create_directory(real);
  fs::permissions(real, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(real, ns.dir / "link");
  fs::path open_dir = ns.dir / "open";
  fs::create_directory(open_dir);
  fs::permissions(open_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  std::ofstream(ns.dir / "plain") << "x";

  struct Case {
    fs::path dir;
    bool usable;
  } cases[] = {
      {real, true},
      {ns.dir / "link", false},        // a symbolic link, even to a good directory
      {open_dir, false},               // readable by group and others
      {ns.dir / "plain", false},       // not a directory
      {ns.dir / "fresh", true},        // missing: created 0700
  };
  for (const auto& c : cases) {
    plat::set_env("TT_OBJECT_DIR", c.dir.string());
    std::string got = plat::object_namespace_dir();
    EXPECT_EQ(!got.empty(), c.usable) << c.dir;
    // Objects cannot be made in a refused namespace.
    plat::MappingStatus st;
    plat::FileMappingHandle h = plat::create_file_mapping("Probe", 16, &st);
    EXPECT_EQ(h != nullptr, c.usable) << c.dir;
    if (h) plat::close_file_mapping(h);
  }
  struct stat st;
  ASSERT_EQ(stat((ns.dir / "fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ObjectNamespace, NamesMapToFileNamesOneToOne) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Com32x64_MCB", "Com32x64_MCB"},
      {"Mutex_Com32x64_ABC$", "Mutex_Com32x64_ABC$"},
      {"a/b\\c", "a%2Fb%5Cc"},
      {".lock", "%2Elock"},  // cannot collide with the namespace's own files
      {"x.y", "x.y"},
      {"50%", "50%25"},
      {"", "%"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::object_file_name(c.name), c.file) << c.name;
}

}  // namespace
