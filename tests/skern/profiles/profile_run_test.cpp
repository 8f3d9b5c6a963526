// skern-profile as a program; skern1 reading every header of the C library
// under each profile the build installed beside it (no message, and the
// preprocessed text is accepted by the profile's own compiler); and
// skern-project on the compilation database CMake writes for a small
// project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler_query.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "skern_e2e.h"

namespace {

namespace fs = std::filesystem;

using skern_e2e::read_file;

class ProfileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* b = std::getenv("TT_BIN_DIR");
    ASSERT_NE(b, nullptr);
    bin = b;
    dir = skern_e2e::fresh_test_dir("profile_run_");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs a program of the build (or any program by path) with its output
  // in files; the status, with `out` and `err` filled.
  int run(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), fs::path(program).filename().string());
    plat::ChildOutput files{(dir / "out.txt").string(), (dir / "err.txt").string()};
    plat::ChildProcess c = plat::start_child(program, args, files);
    EXPECT_TRUE(c.started) << program;
    EXPECT_TRUE(plat::wait_child(c, 120000));
    out = read_file(files.stdout_path);
    err = read_file(files.stderr_path);
    return c.exit_status;
  }
  std::string tool(const std::string& name) const { return bin + "/" + plat::program_file_name(name); }

  std::string bin, out, err;
  fs::path dir;
};

TEST_F(ProfileRun, CommandLineOfTheGenerator) {
  EXPECT_EQ(run(tool("skern-profile"), {"--help"}), 0);
  EXPECT_NE(out.find("Usage: skern-profile"), std::string::npos);
  EXPECT_EQ(run(tool("skern-profile"), {"--version"}), 0);
  EXPECT_NE(out.find("skern-profile "), std::string::npos);
  EXPECT_EQ(run(tool("skern-profile"), {"--colour"}), 2);
  EXPECT_NE(err.find("skern-profile: unknown option '--colour'"), std::string::npos) << err;
  EXPECT_EQ(run(tool("skern-profile"), {"--cc=" + (dir / "no-such-cc").string()}), 1);
  EXPECT_NE(err.find("compiler not found"), std::string::npos) << err;
  // A compiler that fails: its own message is passed on.
  EXPECT_EQ(run(tool("skern-profile"), {"--cc=/bin/false", "--output=" + (dir / "x.lnt").string()}), 1);
  EXPECT_FALSE(fs::exists(dir / "x.lnt"));
}

TEST_F(ProfileRun, ThirtyTwoBitProfileOfTheInstalledGcc) {
  if (profiles::find_compiler("gcc").empty() || !fs::exists(bin + "/profile-gcc-m32.lnt"))
    GTEST_SKIP() << "no gcc with 32-bit headers";
  fs::path lnt = dir / "p32.lnt";
  ASSERT_EQ(run(tool("skern-profile"), {"--cc=gcc", "-m32", "--output=" + lnt.string()}), 0) << err;
  std::string text = read_file(lnt);
  std::string header = read_file(dir / "p32.h");
  EXPECT_NE(text.find("(ILP32)"), std::string::npos) << text;
  EXPECT_NE(text.find(" -sl4 "), std::string::npos) << text;
  EXPECT_NE(text.find("-d__i386__=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-header(" + (dir / "p32.h").string() + ")\n"), std::string::npos) << text;
  EXPECT_NE(text.find("skern-profile --cc=gcc -m32 --output=" + lnt.string()), std::string::npos);
  EXPECT_NE(header.find("#define __SIZE_TYPE__ unsigned int\n"), std::string::npos) << header;
}

TEST_F(ProfileRun, SysrootMovesTheLibraryHeaders) {
  if (profiles::find_compiler("gcc").empty()) GTEST_SKIP() << "no gcc";
  fs::path root = dir / "root";
  fs::create_directories(root / "usr" / "include");
  fs::path lnt = dir / "sysroot.lnt";
  ASSERT_EQ(run(tool("skern-profile"), {"--sysroot=" + root.string(), "--output=" + lnt.string()}), 0)
      << err;
  std::string text = read_file(lnt);
  EXPECT_NE(text.find("-i" + (root / "usr" / "include").string() + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("-i/usr/include\n"), std::string::npos) << text;
}

// The installed profiles, the compilers that check their output, and the
// file read under each.
struct Installed {
  const char* name;
  const char* compiler;
  std::vector<std::string> flags;
  const char* source;
};

TEST_F(ProfileRun, EveryCLibraryHeaderReadsWithoutAMessageUnderEachProfile) {
  const std::vector<Installed> profiles = {
      {"gcc", "gcc", {}, "all_headers.c"},
      {"gcc-m32", "gcc", {"-m32"}, "all_headers.c"},
      {"clang", "clang", {}, "all_headers.c"},
      {"mingw32", "i686-w64-mingw32-gcc", {}, "windows_stdio.c"}};
  int tried = 0;
  for (const Installed& p : profiles) {
    SCOPED_TRACE(p.name);
    std::string source = std::string(PROFILE_FIXTURES) + p.source;
    std::string lnt = bin + "/profile-" + std::string(p.name) + ".lnt";
    std::string cc = profiles::find_compiler(p.compiler);
    if (!fs::exists(lnt) || cc.empty()) continue;
    ++tried;
    std::string text = (dir / (std::string(p.name) + ".i")).string();
    std::string qview = "-qview=" + (dir / "rec.tmp").string();
    // The status of skern1 is the number of messages.
    EXPECT_EQ(run(tool("skern1"), {qview, "-p", lnt, "-ot(" + text + ")", source}), 0) << out;
    EXPECT_EQ(run(tool("skern1"), {qview, lnt, source}), 0) << out;
    std::vector<std::string> check = p.flags;
    check.insert(check.end(), {"-fsyntax-only", "-x", "c", text});
    EXPECT_EQ(run(cc, check), 0) << err;
  }
  if (tried == 0) GTEST_SKIP() << "no profile installed";
}

TEST_F(ProfileRun, LongMacroExpansionsFitUnderTheProfile) {
  std::string profile = bin + "/profile-gcc.lnt";
  if (!fs::exists(profile)) GTEST_SKIP() << "no gcc profile";
  // One expansion of 6000 bytes: past the 4096 of the built-in size (303,
  // which ends the run), well inside the profile's.
  std::ofstream(dir / "big.c") << "#define BIG \"" << std::string(6000, 'x') << "\"\nconst char *big = BIG;\n";
  std::string qview = "-qview=" + (dir / "rec.tmp").string();
  EXPECT_NE(run(tool("skern1"), {qview, (dir / "big.c").string()}), 0);
  EXPECT_NE(out.find("U38/303"), std::string::npos) << out;
  EXPECT_EQ(run(tool("skern1"), {qview, profile, (dir / "big.c").string()}), 0) << out;
}

TEST_F(ProfileRun, ProjectFromTheDatabaseCMakeWrites) {
  std::string cmake = profiles::find_compiler("cmake");
  std::string gcc = profiles::find_compiler("gcc");
  std::string profile = bin + "/profile-gcc.lnt";
  if (cmake.empty() || gcc.empty() || !fs::exists(profile)) GTEST_SKIP() << "no cmake or gcc";
  std::string build = (dir / "build").string();
  ASSERT_EQ(run(cmake, {"-S", std::string(PROFILE_FIXTURES) + "cmake_project", "-B", build,
                        "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_C_COMPILER=" + gcc}),
            0) << err;
  std::string project = (dir / "project.lnt").string();
  ASSERT_EQ(run(tool("skern-project"), {"--profile=" + profile, "--output=" + project, build}), 0)
      << err;
  std::string text = (dir / "project.i").string();
  std::string qview = "-qview=" + (dir / "rec.tmp").string();
  EXPECT_EQ(run(tool("skern1"), {qview, "-p", "-ot(" + text + ")", project}), 0) << out;
  std::string pp = read_file(text);
  // Each file with its own flags: the library's level and name stay with
  // the library, the program has its flag and C99.
  for (const char* line : {"int shapes_level = 2;", "const char *shapes_name = \"shapes\";",
                           "int demo_verbose = 1;", "long demo_std = 199901L;"})
    EXPECT_NE(pp.find(line), std::string::npos) << line << "\n" << pp;
  EXPECT_EQ(pp.find("demo_sees_the_library_level"), std::string::npos) << pp;
  EXPECT_EQ(run(tool("skern1"), {qview, project}), 0) << out;
  // Bad databases: the program says what is wrong.
  std::ofstream(dir / "bad.json") << "[{\"file\": 3}]";
  EXPECT_EQ(run(tool("skern-project"), {(dir / "bad.json").string()}), 1);
  EXPECT_NE(err.find("not a compilation database: entry 1 lacks"), std::string::npos) << err;
  EXPECT_EQ(run(tool("skern-project"), {(dir / "none").string()}), 1);
  EXPECT_EQ(run(tool("skern-project"), {"--frob"}), 2);
}

// A build with a 32-bit file: it is read under the -m32 profile found
// beside the profile, the other file under the profile itself; a file
// compiled twice is read once, with its first flags, and the program says so.
TEST_F(ProfileRun, ProjectReadsEachFileUnderTheProfileOfItsTarget) {
  std::string profile = bin + "/profile-gcc.lnt";
  if (!fs::exists(profile) || !fs::exists(bin + "/profile-gcc-m32.lnt")) GTEST_SKIP() << "no -m32 profile";
  std::ofstream(dir / "a.c") << "#include <limits.h>\nlong a_max = LONG_MAX;\nint a_level = LEVEL;\n";
  std::ofstream(dir / "b.c") << "#include <limits.h>\nlong b_max = LONG_MAX;\n";
  std::string d = dir.string();
  std::ofstream(dir / "compile_commands.json")
      << "[{\"directory\": \"" << d << "\", \"file\": \"a.c\", \"command\": \"gcc -m32 -DLEVEL=1 -c a.c\"},\n"
      << " {\"directory\": \"" << d << "\", \"file\": \"b.c\", \"command\": \"gcc -c b.c\"},\n"
      << " {\"directory\": \"" << d << "\", \"file\": \"a.c\", \"command\": \"gcc -DLEVEL=2 -c a.c\"}]\n";
  std::string project = (dir / "project.lnt").string();
  ASSERT_EQ(run(tool("skern-project"), {"--profile=" + profile, "--output=" + project, d}), 0) << err;
  EXPECT_EQ(err, "skern-project: note: " + (dir / "a.c").string() +
                     " is compiled more than once with different flags; it is analysed once, with the "
                     "flags of its first compile command\n");
  std::string text = (dir / "project.i").string();
  std::string qview = "-qview=" + (dir / "rec.tmp").string();
  EXPECT_EQ(run(tool("skern1"), {qview, "-p", "-ot(" + text + ")", project}), 0) << out;
  std::string pp = read_file(text);
  for (const char* line : {"long a_max = 0x7fffffffL;", "int a_level = 1;", "long b_max = 0x7fffffffffffffffL;"})
    EXPECT_NE(pp.find(line), std::string::npos) << line << "\n" << read_file(project);
  EXPECT_EQ(pp.find("int a_level = 2;"), std::string::npos);
  EXPECT_EQ(run(tool("skern1"), {qview, project}), 0) << out;
}

// cmake --install puts the programs, the settings file and every profile
// of the build in one folder, the profiles naming their installed headers;
// the installed skern1 reads a C library header under the installed
// profile without a message. With DESTDIR the files are staged below it
// and still name the final folder.
TEST_F(ProfileRun, InstallPutsTheProfilesBesideThePrograms) {
  std::vector<std::string> built;
  for (const auto& e : fs::directory_iterator(bin)) {
    std::string name = e.path().filename().string();
    if (name.rfind("profile-", 0) == 0 && e.path().extension() == ".lnt") built.push_back(name);
  }
  if (built.empty()) GTEST_SKIP() << "no profile built";
  struct Case {
    std::string prefix, destdir;
  };
  for (const Case& c : {Case{(dir / "prefix").string(), ""}, Case{"/opt/talmond", (dir / "stage").string()}}) {
    SCOPED_TRACE(c.prefix);
    plat::set_env("DESTDIR", c.destdir.empty() ? std::nullopt : std::optional<std::string>(c.destdir));
    int status = run(TT_CMAKE_COMMAND, {"--install", TT_BUILD_DIR, "--prefix", c.prefix});
    plat::set_env("DESTDIR", std::nullopt);
    ASSERT_EQ(status, 0) << out << err;
    fs::path installed = fs::path(c.destdir + c.prefix) / "bin";
    for (const char* p : {"skern", "skern1", "skern2", "arbro", "skern-profile", "skern-project"})
      EXPECT_TRUE(fs::exists(installed / plat::program_file_name(p))) << p;
    EXPECT_TRUE(fs::exists(installed / "talmond.how"));
    EXPECT_TRUE(fs::exists(installed / "talmond.ps"));
    for (const std::string& name : built) {
      SCOPED_TRACE(name);
      std::string text = read_file(installed / name);
      std::string header = fs::path(name).replace_extension(".h").string();
      EXPECT_TRUE(fs::exists(installed / header));
      EXPECT_NE(text.find("-header(" + c.prefix + "/bin/" + header + ")\n"), std::string::npos) << text;
      EXPECT_EQ(text.find(bin + "/"), std::string::npos) << text;
    }
  }
  fs::path installed = dir / "prefix" / "bin";
  if (!fs::exists(installed / "profile-gcc.lnt")) return;
  std::ofstream(dir / "m.c") << "#include <stdio.h>\nint main(void) { return puts(\"m\") < 0; }\n";
  std::string qview = "-qview=" + (dir / "rec.tmp").string();
  EXPECT_EQ(run((installed / plat::program_file_name("skern1")).string(),
                {qview, (installed / "profile-gcc.lnt").string(), (dir / "m.c").string()}),
            0) << out;
}

}  // namespace
