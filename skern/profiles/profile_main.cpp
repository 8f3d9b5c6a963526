// skern-profile: writes a compiler profile for skern1 from an installed
// compiler: an option file and the header of predefined macros it names.
//
//   skern-profile [--cc=PATH] [-m32] [--sysroot=DIR] [--cflag=FLAG]...
//                 [--path-prefix=PREFIX] [--output=FILE.lnt]
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "compiler_query.h"
#include "profile.h"

namespace {

namespace fs = std::filesystem;

// Runs the command in steps and stops at the first that fails: the words are read into Arguments,
// the compiler is located and queried, and the facts are written as an option file and a header.
// read_arguments settles the output path before main needs it, because the header's name and the
// regenerating command both derive from it. Bad usage ends with status 2, other failures with 1.
constexpr const char* kProgram = "skern-profile";
constexpr const char* kVersion = "skern-profile 1.0";

void usage(std::FILE* to) {
  std::fputs(
      "Usage: skern-profile [OPTION]...\n"
      "Writes a compiler profile for skern: an option file with the compiler's\n"
      "header directories, type sizes and predefined macros, and the header of\n"
      "predefined macros it names with -header.\n\n"
      "  --cc=PATH         the compiler to ask (default: gcc, looked for along PATH)\n"
      "  -m32              the compiler's 32-bit target\n"
      "  --sysroot=DIR     headers and libraries under DIR, as the compiler takes it\n"
      "  --cflag=FLAG      one more flag for the compiler (for example -std=c11)\n"
      "  --path-prefix=P   put P before every directory and file the profile names\n"
      "                    (Z: for Windows programs that see this system as drive Z:)\n"
      "  --output=FILE     the option file to write (default: profile-CC.lnt, with\n"
      "                    -m32 profile-CC-m32.lnt); the header is FILE with .h\n"
      "  --help            show this text and exit\n"
      "  --version         show the version and exit\n",
      to);
}

// The status returned is not negative, so read_arguments can hand it straight to main, which then
// stops.
int fail_usage(const std::string& what) { return profiles::fail_usage(kProgram, what); }

struct Arguments {
  // Kept as typed for messages and the regenerating command; main holds the path found for it
  // separately.
  std::string cc = "gcc";
  std::vector<std::string> flags;  // for the compiler
  // Empty until --output is read; read_arguments fills in a default and makes the path absolute.
  std::string output;
  std::string path_prefix;
  std::string command;             // the words again, for the profile's comment
};

// Reads the command line; returns -1 to go on, else the exit status.
int read_arguments(int argc, char** argv, Arguments& a) {
  // The keys end in "=", so "--cc=clang" yields "clang", while a bare "--cc" matches nothing and
  // is reported as unknown. `to` is written just on a match.
  auto value = [](std::string_view w, std::string_view key, std::string& to) {
    if (w.substr(0, key.size()) != key) return false;
    to = std::string(w.substr(key.size()));
    return true;
  };
  // Affects the default file name alone; the compiler gets the flag through a.flags.
  bool m32 = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view w = argv[i];
    std::string v;
    // Words are handled in order, so a bad option before --help ends the run with the usage error
    // instead of the help text.
    if (int status = profiles::help_or_version(w, usage, kVersion); status >= 0) return status;
    if (w == "-m32") {
      m32 = true;
      a.flags.emplace_back(w);
    } else if (value(w, "--cc=", v)) {
      if (v.empty()) return fail_usage("--cc needs a compiler");
      a.cc = v;
    } else if (value(w, "--sysroot=", v)) {
      if (v.empty()) return fail_usage("--sysroot needs a directory");
      a.flags.push_back("--sysroot=" + v);
    } else if (value(w, "--cflag=", v)) {
      if (v.empty()) return fail_usage("--cflag needs a flag");
      a.flags.push_back(v);
    } else if (value(w, "--path-prefix=", v)) {
      // An empty prefix is accepted and means that paths are written unchanged.
      a.path_prefix = v;
    } else if (value(w, "--output=", v)) {
      if (v.empty()) return fail_usage("--output needs a file name");
      a.output = v;
    } else {
      return fail_usage("unknown option '" + std::string(w) + "'");
    }
  }
  // With --cc=/opt/bin/clang and -m32 the name is profile-clang-m32.lnt: the compiler's directory
  // is dropped, and the file goes to the current directory.
  if (a.output.empty())
    a.output = "profile-" + fs::path(a.cc).filename().string() + (m32 ? "-m32" : "") + ".lnt";
  // The path becomes absolute before it enters the command and the header's name, so both hold
  // from whatever directory they are used.
  a.output = fs::absolute(a.output).lexically_normal().string();
  a.command = std::string(kProgram) + " --cc=" + a.cc;
  // Flags that have an option of their own are written as that option, the rest through --cflag
  // again: -std=c11 becomes --cflag=-std=c11. A -m32 given through --cflag comes out as plain
  // -m32, which changes nothing, since --output is spelled out below.
  for (const std::string& f : a.flags)
    a.command += (f == "-m32" || f.rfind("--sysroot=", 0) == 0 ? " " : " --cflag=") + f;
  if (!a.path_prefix.empty()) a.command += " --path-prefix=" + a.path_prefix;
  a.command += " --output=" + a.output;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  if (int status = read_arguments(argc, argv, a); status >= 0) return status;
  std::string compiler = profiles::find_compiler(a.cc);
  if (compiler.empty()) return profiles::fail(kProgram, "compiler not found: " + a.cc);
  profiles::CompilerFacts facts;
  std::string error;
  if (!profiles::query_compiler(compiler, a.flags, facts, error))
    return profiles::fail(kProgram, a.cc + ": " + error);
  profiles::ProfileInfo info;
  info.family = profiles::compiler_family(facts);
  info.command = a.command;
  // /work/profile-gcc.lnt gives /work/profile-gcc.h; the path is absolute because a.output is.
  info.header_path = fs::path(a.output).replace_extension(".h").string();
  info.path_prefix = a.path_prefix;
  // The header is written after the option file, and not at all when that one fails.
  if (!profiles::write_whole_file(a.output, profiles::profile_text(facts, info)) ||
      !profiles::write_whole_file(info.header_path, profiles::header_text(facts, info)))
    return profiles::fail(kProgram, "cannot write " + a.output);
  return 0;
}
