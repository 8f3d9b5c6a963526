// Tests of the platform layer's services as the programs use them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dir.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/time.h"

namespace fs = std::filesystem;

namespace {

// A fresh temporary directory, removed with everything in it at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // directories of one process apart: the first ends in "_0", the next in "_1".
    path = fs::temp_directory_path() / ("tt_plat_" + std::to_string(plat::process_id()) + "_" +
                                        std::to_string(counter()++));
    // A directory of this name can remain from an earlier process with the same id that ended
    // before its destructor ran, so it is emptied first.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, so only a comparison with non-empty text also shows that the file exists.
std::string read_all(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string bin_dir() {
  auto v = plat::get_env("TT_BIN_DIR");
  return v ? *v : plat::directory_part(plat::self_path());
}

TEST(Platform, SpawnPassesArgumentsVerbatimAndReturnsStatus) {
  TempDir dir;
  // The list passed below holds the program's own name, the file the probe writes, the status it
  // exits with, and then the three arguments it echoes, one to a line. A shell in between would
  // expand $HOME and split at the semicolon.
  std::string probe = plat::with_trailing_separator(bin_dir()) + plat::program_file_name("tt_child_probe");
  std::string out = dir.file("args.txt");
  // Quotes, blanks and shell characters must reach the child untouched.
  auto r = plat::spawn_program(probe, {probe, out, "7", "\"-qview(a,b)\"", "a b", "$HOME;|*"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(read_all(out), "\"-qview(a,b)\"\na b\n$HOME;|*\n");
}

TEST(Platform, SpawnOfMissingProgramReportsNotStarted) {
  TempDir dir;
  auto r = plat::spawn_program(dir.file("no_such_program"), {"x"});
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error, 0);
  EXPECT_FALSE(plat::error_text(r.error).empty());
}

TEST(Platform, SearchPathFindsCurrentDirThenPathThenOwnDir) {
  TempDir dir;
  // The working directory and PATH belong to the whole process, so both are saved here and put
  // back at the end for the tests that follow.
  std::string old_cwd = plat::current_directory();
  auto old_path = plat::get_env("PATH");
  fs::create_directories(dir.path / "a");
  fs::create_directories(dir.path / "b");
  std::ofstream(dir.file("b/tool.how")) << "x";
  ASSERT_TRUE(plat::set_current_directory(dir.file("a")));
  // The directory "nothing" is not created, so the search has to step over a missing entry before
  // it reaches b.
  plat::set_env("PATH", dir.file("nothing") + plat::list_separator() + dir.file("b"));
  // Only b holds the file at this point, so the current directory a misses and the result carries
  // the directory from PATH.
  EXPECT_EQ(plat::find_on_search_path("tool.how"),
            plat::with_trailing_separator(dir.file("b")) + "tool.how");
  std::ofstream(dir.file("a/tool.how")) << "y";
  // Both a and b hold the file now; the bare name, without a directory, shows that the current
  // directory won.
  EXPECT_EQ(plat::find_on_search_path("tool.how"), "tool.how");
  EXPECT_EQ(plat::find_on_search_path("missing.how"), "");
  plat::set_env("PATH", old_path);
  // The current directory must leave the temporary tree before dir is destroyed, since Windows
  // does not remove a directory that a process is working in.
  ASSERT_TRUE(plat::set_current_directory(old_cwd));
}

TEST(Platform, PathConventions) {
  EXPECT_EQ(plat::normalize_path("a\\b\\c.h"), std::string("a") + plat::path_separator() + "b" +
                                                    plat::path_separator() + "c.h");
  EXPECT_EQ(plat::with_trailing_separator("dir"), std::string("dir") + plat::path_separator());
  EXPECT_EQ(plat::with_trailing_separator(std::string("dir") + plat::path_separator()),
            std::string("dir") + plat::path_separator());
  // An empty directory stays empty, because a separator added to it would turn a relative name
  // into one at the root.
  EXPECT_EQ(plat::with_trailing_separator(""), "");
  // Two list separators in a row enclose an empty entry, which the split drops instead of
  // returning an empty string.
  std::string list = std::string("x") + plat::list_separator() + plat::list_separator() + "y";
  EXPECT_EQ(plat::split_path_list(list), (std::vector<std::string>{"x", "y"}));
}

TEST(Platform, CreateNoFollowRefusesPlantedSymlink) {
  TempDir dir;
  std::string victim = dir.file("victim.txt");
  std::ofstream(victim) << "keep";
  std::string name = dir.file("SKERN000.TMP");
  fs::create_symlink(victim, name);
  // Cleared so that a value left by an earlier call cannot satisfy the last_error() check.
  errno = 0;
  EXPECT_EQ(plat::create_file_nofollow(name, plat::OpenMode::CreateUpdateText), nullptr);
  EXPECT_NE(plat::last_error(), 0);
  // Opening through the link with truncation would have emptied the target even if the call had
  // failed afterwards.
  EXPECT_EQ(read_all(victim), "keep");

  std::string fresh = dir.file("fresh.tmp");
  std::FILE* f = plat::create_file_nofollow(fresh, plat::OpenMode::CreateUpdateText);
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  // C requires a repositioning call between writing and reading on an update stream; it also
  // brings the read back to the first line.
  std::rewind(f);
  char buf[16] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "line\n");
  std::fclose(f);
  EXPECT_TRUE(plat::delete_file(fresh));
  EXPECT_FALSE(plat::file_exists(fresh));
}

TEST(Platform, CreateNoFollowRefusesFileOfAnotherUser) {
  // Only root can give a file away (with the system's chown); elsewhere the
  // case cannot be set up.
  TempDir dir;
  std::string name = dir.file("SKERN001.TMP");
  std::ofstream(name) << "planted";
  auto r = plat::spawn_program("/bin/chown", {"chown", "65534", name});
  if (!r.started || r.exit_status != 0) GTEST_SKIP() << "cannot plant a file of another user here";
  EXPECT_EQ(plat::create_file_nofollow(name, plat::OpenMode::CreateUpdateText), nullptr);
  EXPECT_EQ(read_all(name), "planted");
}

TEST(Platform, FindFilesMatchesWildcardsSorted) {
  TempDir dir;
  // The names are created out of order, so a sorted result does not simply repeat the order of
  // creation.
  for (const char* n : {"b.c", "a.c", "a.h", "ab.c", "sub"}) {
    if (std::string(n) == "sub")
      fs::create_directories(dir.path / n);
    else
      std::ofstream(dir.file(n)) << "";
  }
  // Marks directories with a slash, so that one comparison checks names, order and kind of entry.
  auto names = [](const std::vector<plat::DirEntry>& v) {
    std::vector<std::string> out;
    for (auto& e : v) out.push_back(e.name + (e.is_directory ? "/" : ""));
    return out;
  };
  std::string base = plat::with_trailing_separator(dir.path.string());
  // "ab.c" comes between the others because '.' sorts before 'b' and 'a' before 'b'. With "?" it
  // drops out, as that stands for exactly one character.
  EXPECT_EQ(names(plat::find_files(base + "*.c")), (std::vector<std::string>{"a.c", "ab.c", "b.c"}));
  EXPECT_EQ(names(plat::find_files(base + "?.c")), (std::vector<std::string>{"a.c", "b.c"}));
  EXPECT_EQ(names(plat::find_files(base + "s*")), (std::vector<std::string>{"sub/"}));
  EXPECT_TRUE(plat::find_files(base + "*.x").empty());
  EXPECT_TRUE(plat::has_wildcard("*.c"));
  EXPECT_FALSE(plat::has_wildcard("a.c"));
}

TEST(Platform, InterruptFlag) {
  plat::install_interrupt_handler();
  EXPECT_FALSE(plat::interrupt_requested());
  plat::raise_interrupt_flag();
  EXPECT_TRUE(plat::interrupt_requested());
  plat::clear_interrupt();
  EXPECT_FALSE(plat::interrupt_requested());
  plat::remove_interrupt_handler();
}

TEST(Platform, FixedTimeSetting) {
  struct Case {
    const char* text;
    bool ok;
    // The weekday is not in the text and has to be worked out from the date, with Sunday as 0:
    // 1996-12-25 was a Wednesday, hence 3. Seconds may be left out and then count as 0.
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {"1996-12-25 21:05", true, 1996, 12, 25, 21, 5, 0, 3},
      {"2026-01-04 00:00:59", true, 2026, 1, 4, 0, 0, 59, 0},
      {"2000-02-29 12:30", true, 2000, 2, 29, 12, 30, 0, 2},
      {"1996-13-25 21:05", false, 0, 0, 0, 0, 0, 0, 0},
      {"1996-12-25 24:05", false, 0, 0, 0, 0, 0, 0, 0},
      {"1996-12-25T21:05", false, 0, 0, 0, 0, 0, 0, 0},
      {"96-12-25 21:05", false, 0, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    plat::LocalTime t;
    ASSERT_EQ(plat::parse_fixed_time(c.text, t), c.ok) << c.text;
    // The fields are compared only for accepted texts; the zeros in the refused rows are fillers.
    if (!c.ok) continue;
    EXPECT_EQ(t.year, c.year) << c.text;
    EXPECT_EQ(t.month, c.month) << c.text;
    EXPECT_EQ(t.day, c.day) << c.text;
    EXPECT_EQ(t.hour, c.hour) << c.text;
    EXPECT_EQ(t.minute, c.minute) << c.text;
    EXPECT_EQ(t.second, c.second) << c.text;
    EXPECT_EQ(t.weekday, c.weekday) << c.text;
  }
  // local_time() honours the variable and ignores a malformed one.
  plat::set_env("TT_FIXED_TIME", std::string("1996-12-25 21:05"));
  plat::LocalTime t = plat::local_time();
  EXPECT_EQ(t.year, 1996);
  EXPECT_EQ(t.minute, 5);
  plat::set_env("TT_FIXED_TIME", std::string("garbage"));
  // The year 1996 from the setting before would fail here, so this also shows that the variable is
  // read again on each of these calls.
  EXPECT_GE(plat::local_time().year, 2000);
  // nullopt takes the variable away, so that later tests see the real clock.
  plat::set_env("TT_FIXED_TIME", std::nullopt);
}

TEST(Platform, LocalTimeIsPlausible) {
  plat::LocalTime t = plat::local_time();
  EXPECT_GE(t.year, 2000);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
}

}  // namespace
