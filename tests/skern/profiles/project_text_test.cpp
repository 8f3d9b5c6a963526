// Compilation databases read, each file's flags taken apart, and the
// project option file written from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project.h"

namespace {

using profiles::CompileEntry;

TEST(ProjectText, CommandsSplitAsTheShellSplitsThem) {
  EXPECT_EQ(profiles::split_command(
                "cc  -DNAME=\\\"x\\\" '-DA=b c' \"-DQ=\\\"q\\\" \\$HOME\" -I dir\\ with\\ blank -c f.c"),
            (std::vector<std::string>{"cc", "-DNAME=\"x\"", "-DA=b c", "-DQ=\"q\" $HOME", "-I",
                                      "dir with blank", "-c", "f.c"}));
  EXPECT_TRUE(profiles::split_command("  ").empty());
}

TEST(ProjectText, DatabaseErrorsNameTheProblem) {
  struct Case {
    const char* json;
    const char* error;  // "" when the database is good
  };
  const std::vector<Case> cases = {
      {"[{\"directory\":\"/d\",\"file\":\"a.c\",\"arguments\":[\"cc\",\"-c\",\"a.c\"]},"
       " {\"directory\":\"/d\",\"file\":\"b.c\",\"command\":\"cc -c b.c\"}]", ""},
      {"[{\"directory\":\"/d\",", "not valid JSON"},
      {"{\"directory\":\"/d\"}", "not an array of compile commands"},
      {"[{\"file\":\"a.c\",\"command\":\"cc\"}]", "entry 1 lacks \"directory\" or \"file\""},
      {"[{\"directory\":\"/d\",\"file\":\"a.c\"}]", "entry 1 lacks \"arguments\" or \"command\""},
      {"[{\"directory\":\"/d\",\"file\":\"a.c\",\"arguments\":[\"cc\",7]}]",
       "entry 1 has an argument that is no string"},
      {"[1]", "entry 1 lacks \"directory\" or \"file\""},
  };
  for (const Case& c : cases) {
    std::vector<CompileEntry> entries;
    std::string error;
    bool ok = profiles::read_database(c.json, entries, error);
    EXPECT_EQ(ok, *c.error == 0) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(ProjectText, FlagsOfAFileInSearchOrderWithAbsolutePaths) {
  CompileEntry e{"/build", "../src/a.c",
                 {"gcc", "-Iinc", "-isystem", "/sys", "-I", "/abs", "-iquote", "q", "-idirafter",
                  "late", "-DX", "-DY=2", "-UZ", "-include", "cfg.h", "-std=c11", "-pthread",
                  "-O2", "-o", "a.o", "-c", "../src/a.c"}};
  profiles::ModuleFlags f = profiles::module_flags(e);
  EXPECT_EQ(f.include_dirs, (std::vector<std::string>{"/build/q", "/build/inc", "/abs", "/sys"}));
  EXPECT_EQ(f.after_dirs, std::vector<std::string>{"/build/late"});
  EXPECT_EQ(f.includes, std::vector<std::string>{"/build/cfg.h"});
  std::vector<profiles::MacroChange> expected = {
      {true, "X", "1"}, {true, "Y", "2"}, {false, "Z", ""}, {true, "__STDC_VERSION__", "201112L"},
      {true, "__STRICT_ANSI__", "1"}, {true, "_REENTRANT", "1"}};
  EXPECT_EQ(f.macros, expected);
  EXPECT_EQ(profiles::module_path(e), "/src/a.c");
  // C90 has no __STDC_VERSION__.
  e.arguments = {"gcc", "-ansi", "-c", "a.c"};
  EXPECT_EQ(profiles::module_flags(e).macros,
            (std::vector<profiles::MacroChange>{{false, "__STDC_VERSION__", ""},
                                                 {true, "__STRICT_ANSI__", "1"}}));
}

TEST(ProjectText, FilesWithTheSameFlagsShareAScope) {
  std::vector<CompileEntry> entries = {
      {"/p", "a.c", {"cc", "-I/p/inc", "-DLEVEL=2", "-c", "a.c"}},
      {"/p", "b.c", {"cc", "-I/p/inc", "-DLEVEL=2", "-c", "b.c"}},
      {"/p", "c.c", {"cc", "-DNAME=\"c\"", "-UOLD", "-c", "c.c"}},
  };
  profiles::ProjectInfo info;
  info.database = "/p/compile_commands.json";
  info.command = "skern-project";
  info.profile = "/bin/profile-gcc.lnt";
  info.profile_dirs = {"/usr/include"};
  info.header_base = "/out/project";
  std::vector<profiles::GeneratedHeader> headers;
  std::string t = profiles::project_text(entries, info, headers);
  EXPECT_NE(t.find("\"/bin/profile-gcc.lnt\"\n"), std::string::npos) << t;
  EXPECT_NE(t.find("+scope\n-i-\n-i/p/inc\n-i/usr/include\n-dLEVEL=2\n\"/p/a.c\"\n\"/p/b.c\"\n-scope\n"),
            std::string::npos) << t;
  // A value with quotes, and an -U, go to a header of their own.
  EXPECT_NE(t.find("+scope\n-header(/out/project-1.h)\n\"/p/c.c\"\n-scope\n"), std::string::npos) << t;
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].path, "/out/project-1.h");
  EXPECT_NE(headers[0].text.find("#define NAME \"c\"\n#undef OLD\n"), std::string::npos);
  EXPECT_EQ(profiles::profile_include_dirs("// c\n-i/a\n-i-\n-ix/b\r\n-d_X=1\n"),
            (std::vector<std::string>{"/a", "x/b"}));
}

}  // namespace
