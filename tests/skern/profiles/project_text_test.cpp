// Compilation databases read, each file's flags taken apart, and the
// project option file written from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project.h"

namespace {

using profiles::CompileEntry;

TEST(ProjectText, CommandsSplitAsTheShellSplitsThem) {
  // Quotes and backslashes are taken off as a shell does it: \" leaves a quote, a quoted or
  // escaped blank does not end a word, and \$HOME stays the plain text $HOME. The two blanks after
  // cc make no empty word between them.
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
  // The good database holds both forms of an entry, an "arguments" array and a "command" string.
  // Entries are counted from 1 in the messages, and an element that is no object, as in [1], is
  // reported like one without its keys.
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
    // Fresh for each case, so that no message or entry of an earlier database is left in the
    // comparison.
    std::vector<CompileEntry> entries;
    std::string error;
    bool ok = profiles::read_database(c.json, entries, error);
    // An empty expected message stands for success, so the result must be true exactly when there
    // is no error text.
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
  // The order is that of the search, not of the command line: -iquote, then -I, then -isystem, so
  // q comes before inc although it is given later. Relative paths are taken from the entry's
  // directory, /build.
  EXPECT_EQ(f.include_dirs, (std::vector<std::string>{"/build/q", "/build/inc", "/abs", "/sys"}));
  // Kept apart from the others because -idirafter directories are searched last, after the
  // compiler's own.
  EXPECT_EQ(f.after_dirs, std::vector<std::string>{"/build/late"});
  EXPECT_EQ(f.includes, std::vector<std::string>{"/build/cfg.h"});
  // -DX without a value means 1, and -U gives a change whose first member is false. -std=c11 and
  // -pthread are turned into the macros the compiler would predefine for them; -O2, -o and -c
  // leave nothing here.
  std::vector<profiles::MacroChange> expected = {
      {true, "X", "1"}, {true, "Y", "2"}, {false, "Z", ""}, {true, "__STDC_VERSION__", "201112L"},
      {true, "__STRICT_ANSI__", "1"}, {true, "_REENTRANT", "1"}};
  EXPECT_EQ(f.macros, expected);
  EXPECT_EQ(profiles::module_path(e), "/src/a.c");
  // C90 has no __STDC_VERSION__.
  e.arguments = {"gcc", "-ansi", "-c", "a.c"};
  // An explicit removal, not just a missing definition, since a profile may already have defined
  // the macro.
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
  info.profile = {"/bin/profile-gcc.lnt", {"/usr/include"}, 64};
  info.header_base = "/out/project";
  std::vector<profiles::GeneratedHeader> headers;
  std::vector<std::string> notes;
  std::string t = profiles::project_text(entries, info, headers, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_NE(t.find("\"/bin/profile-gcc.lnt\"\n"), std::string::npos) << t;
  // a.c and b.c have equal flags and share one scope. After -i- the file's own directory comes
  // first and the profile's /usr/include is listed again behind it, so that /p/inc is searched
  // before it.
  EXPECT_NE(t.find("+scope\n-i-\n-i/p/inc\n-i/usr/include\n-dLEVEL=2\n\"/p/a.c\"\n\"/p/b.c\"\n-scope\n"),
            std::string::npos) << t;
  // A value with quotes, and an -U, go to a header of their own.
  EXPECT_NE(t.find("+scope\n-header(/out/project-1.h)\n\"/p/c.c\"\n-scope\n"), std::string::npos) << t;
  // Only the scope of c.c needs a header; -dLEVEL=2 fits an option word. The header's path is
  // header_base with "-1.h" added.
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].path, "/out/project-1.h");
  EXPECT_NE(headers[0].text.find("#define NAME \"c\"\n#undef OLD\n"), std::string::npos);
  // The option -i- is not taken for a directory named "-", and it does not drop /a, read before
  // it. A "\r" at the line's end is cut off.
  EXPECT_EQ(profiles::profile_include_dirs("// c\n-i/a\n-i-\n-ix/b\r\n-d_X=1\n"),
            (std::vector<std::string>{"/a", "x/b"}));
  // The word size is the pointer size in bits: -sp8 gives 8 * 8 = 64. The -sp2 in the comment does
  // not count.
  EXPECT_EQ(profiles::profile_word_size("// -sp2\n-ss2 -si4 -sp8 -sw4\n"), 64);
  EXPECT_EQ(profiles::profile_word_size("-si4 -sl4 -sp4\n"), 32);
  // An -sp8 inside another option is no size option; 0 means that no size was found.
  EXPECT_EQ(profiles::profile_word_size("-dX-sp8=1\n"), 0);
}

// Files compiled for the other word size are read under that target's
// profile, every scope then naming its own; without such a profile the
// files stay under the profile, with a note.
TEST(ProjectText, FilesOfAnotherTargetUseItsProfile) {
  // b.c is the only 32-bit file: for c.c the last of -m32 and -m64 decides, and a.c, with neither,
  // takes the profile's own 64.
  std::vector<CompileEntry> entries = {
      {"/p", "a.c", {"cc", "-c", "a.c"}},
      {"/p", "b.c", {"cc", "-m32", "-I/p/inc", "-c", "b.c"}},
      {"/p", "c.c", {"cc", "-m32", "-m64", "-c", "c.c"}},
  };
  profiles::ProjectInfo info;
  info.profile = {"/bin/profile-gcc.lnt", {"/usr/include"}, 64};
  info.targets = {{"/bin/profile-gcc-m32.lnt", {"/usr/include/i386"}, 32}};
  std::vector<profiles::GeneratedHeader> headers;
  std::vector<std::string> notes;
  std::string t = profiles::project_text(entries, info, headers, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(t.find("// The compiler profile."), std::string::npos) << t;
  EXPECT_NE(t.find("+scope\n\"/bin/profile-gcc.lnt\"\n\"/p/a.c\"\n-scope\n"), std::string::npos) << t;
  // The directories repeated after -i- are those of the 32-bit profile, not the /usr/include of
  // the main one.
  EXPECT_NE(t.find("+scope\n\"/bin/profile-gcc-m32.lnt\"\n-i-\n-i/p/inc\n-i/usr/include/i386\n\"/p/b.c\"\n"
                   "-scope\n"),
            std::string::npos) << t;
  EXPECT_NE(t.find("+scope\n\"/bin/profile-gcc.lnt\"\n\"/p/c.c\"\n-scope\n"), std::string::npos) << t;

  info.targets.clear();
  // The first call left notes empty, so the one note counted next comes from this call.
  t = profiles::project_text(entries, info, headers, notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "1 file is compiled with -m32, but no profile of that target was given "
                      "(--target-profile); it is read under the profile's own target");
  EXPECT_NE(t.find("// Note: 1 file is compiled with -m32"), std::string::npos) << t;
  // With one profile for all files, it is named once at the top again and not in each scope.
  EXPECT_NE(t.find("// The compiler profile.\n\"/bin/profile-gcc.lnt\"\n"), std::string::npos) << t;
}

// A file the build compiles twice is named once, with its first flags; a
// second compilation with other flags is noted, one with the same is not.
TEST(ProjectText, FileCompiledTwiceIsAnalysedOnceWithANote) {
  // Files are compared by their full path with "." and ".." resolved, so ./a.c in /p and ../p/a.c
  // in /q are both /p/a.c. Its two later compilations differ from the first but give a single
  // note.
  std::vector<CompileEntry> entries = {
      {"/p", "a.c", {"cc", "-DLEVEL=1", "-c", "a.c"}},
      {"/p", "b.c", {"cc", "-c", "b.c"}},
      {"/p", "./a.c", {"cc", "-DLEVEL=2", "-c", "a.c"}},
      {"/p", "b.c", {"cc", "-c", "b.c"}},
      {"/q", "../p/a.c", {"cc", "-DLEVEL=3", "-c", "a.c"}},
      {"/p", "huf_amd64.S", {"cc", "-c", "huf_amd64.S"}},
      {"/p.d", "start.s", {"as", "start.s"}},
  };
  profiles::ProjectInfo info;
  std::vector<profiles::GeneratedHeader> headers;
  std::vector<std::string> notes;
  std::string t = profiles::project_text(entries, info, headers, notes);
  // The assembler note names the first path in sorted order, not in database order: "." sorts
  // before "/", so /p.d/start.s comes ahead of /p/huf_amd64.S. Both .S and .s count as assembler.
  EXPECT_EQ(notes, (std::vector<std::string>{"/p/a.c is compiled more than once with different flags; it "
                                             "is analysed once, with the flags of its first compile command",
                                             "2 assembler sources are left out (/p.d/start.s, ...)"}));
  // The whole text is compared, so any change of layout shows here. The info is empty, which
  // leaves the database and command lines blank and names no profile; LEVEL=2 and LEVEL=3 appear
  // nowhere.
  EXPECT_EQ(t, "// Project option file of skern, written by skern-project from\n//   \n"
               "// Regenerate it with:\n//   \n"
               "// Note: " + notes[0] + ".\n"
               "// Note: " + notes[1] + ".\n"
               "\n+scope\n-dLEVEL=1\n\"/p/a.c\"\n-scope\n"
               "\n+scope\n\"/p/b.c\"\n-scope\n");
}

}  // namespace
