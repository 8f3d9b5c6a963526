// skern-project: writes a project option file of skern from a compilation
// database, so that `skern project.lnt` reads each file of the build with
// its own flags.
//
//   skern-project [--profile=FILE.lnt] [--target-profile=FILE.lnt]...
//                 [--output=FILE.lnt] [DATABASE]
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "project.h"

namespace {

namespace fs = std::filesystem;

// Prefix of each message on standard error, and the first word of the regenerating command stored
// in the project file.
constexpr const char* kProgram = "skern-project";
constexpr const char* kVersion = "skern-project 1.0";
constexpr const char* kDatabaseName = "compile_commands.json";

void usage(std::FILE* to) {
  std::fputs(
      "Usage: skern-project [OPTION]... [DATABASE]\n"
      "Writes a project option file for skern from a compilation database\n"
      "(DATABASE, or the compile_commands.json in the folder DATABASE names;\n"
      "default: compile_commands.json here). Each file of the build becomes a\n"
      "module with its own -I, -D, -U, -include and -std.\n\n"
      "  --profile=FILE    the compiler profile the project file starts with\n"
      "                    (one of the profile-*.lnt files beside skern)\n"
      "  --target-profile=FILE\n"
      "                    the profile for the files compiled for another word\n"
      "                    size (-m32, -m64); default: the profile's -m32 sibling\n"
      "                    (profile-gcc-m32.lnt beside profile-gcc.lnt, and back)\n"
      "  --output=FILE     the option file to write (default: project.lnt)\n"
      "  --help            show this text and exit\n"
      "  --version         show the version and exit\n",
      to);
}

// These two wrappers bind the program's name, so main can end with a single return that both
// reports the problem and gives the exit status.
int fail_usage(const std::string& what) { return profiles::fail_usage(kProgram, what); }
int fail(const std::string& what) { return profiles::fail(kProgram, what); }

// Anchors a relative path at the current directory and folds "." and ".." by text alone, so the
// file need not exist yet, which the output file may not. In /work, "out/../project.lnt" becomes
// /work/project.lnt.
fs::path full(const std::string& p) { return fs::absolute(p).lexically_normal(); }

// Reads a profile for the project file; false when it cannot be read.
bool read_profile(const std::string& file, profiles::TargetProfile& p) {
  std::string text;
  // The profile is filled in only after the read succeeds, so a failed call leaves p as it was.
  if (!profiles::read_whole_file(file, text)) return false;
  p.file = file;
  p.dirs = profiles::profile_include_dirs(text);
  p.word_size = profiles::profile_word_size(text);
  return true;
}

// The profile of the other word size beside `profile`, as skern-profile
// names them: X-m32.lnt for X.lnt, X.lnt for X-m32.lnt ("" when there is
// none).
std::string sibling_profile(const fs::path& profile) {
  std::string stem = profile.stem().string();
  constexpr std::string_view kM32 = "-m32";
  // The strict ">" keeps a file named just "-m32.lnt" from being stripped to an empty name.
  // "profile-gcc-m32" loses its last four characters and gives "profile-gcc"; "profile-gcc" gains
  // them instead.
  bool m32 = stem.size() > kM32.size() && stem.compare(stem.size() - kM32.size(), kM32.size(), kM32) == 0;
  std::string other = m32 ? stem.substr(0, stem.size() - kM32.size()) : stem + std::string(kM32);
  fs::path p = profile.parent_path() / (other + profile.extension().string());
  // With an error code the check does not throw; a path that cannot be examined counts as no
  // sibling.
  std::error_code ec;
  return fs::is_regular_file(p, ec) ? p.string() : "";
}

}  // namespace

// Runs in a fixed order: parse the arguments, read the database, load the profiles, build the
// project text in memory, then write. Nothing is written until the inputs have been read, so bad
// input leaves an existing project file untouched.
int main(int argc, char** argv) {
  std::string profile, output = "project.lnt", database = kDatabaseName;
  std::vector<std::string> target_profiles;
  bool database_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view w = argv[i];
    // A negative status means the word was neither option and parsing goes on. Words are handled
    // left to right, so an unknown option before --help is still an error.
    if (int status = profiles::help_or_version(w, usage, kVersion); status >= 0) return status;
    // The prefix is 10 characters long, so a bare "--profile=" fails this test and ends up as an
    // unknown option below. The other two options follow the same pattern with 17 and 9.
    if (w.rfind("--profile=", 0) == 0 && w.size() > 10) {
      profile = std::string(w.substr(10));
    } else if (w.rfind("--target-profile=", 0) == 0 && w.size() > 17) {
      // This option accumulates, whereas a repeated --profile or --output replaces the earlier
      // value.
      target_profiles.emplace_back(w.substr(17));
    } else if (w.rfind("--output=", 0) == 0 && w.size() > 9) {
      output = std::string(w.substr(9));
    } else if (!w.empty() && w[0] == '-') {
      return fail_usage("unknown option '" + std::string(w) + "'");
    } else if (database_given) {
      return fail_usage("one database only");
    } else {
      database = std::string(w);
      database_given = true;
    }
  }
  fs::path db = full(database);
  std::error_code ec;
  // A folder stands for the database inside it; from here on db names the file itself, which is
  // also what the project file records.
  if (fs::is_directory(db, ec)) db /= kDatabaseName;
  std::string text;
  if (!profiles::read_whole_file(db.string(), text)) return fail("cannot read " + db.string());
  std::vector<profiles::CompileEntry> entries;
  std::string error;
  if (!profiles::read_database(text, entries, error))
    return fail(db.string() + ": not a compilation database: " + error);

  profiles::ProjectInfo info;
  info.database = db.string();
  fs::path out = full(output);
  // Works on a copy because out keeps its extension for the final write. For /work/project.lnt the
  // base is /work/project, so the headers are named /work/project-N.h.
  info.header_base = fs::path(out).replace_extension().string();
  info.command = std::string(kProgram);
  if (!profile.empty()) {
    std::string file = full(profile).string();
    if (!read_profile(file, info.profile)) return fail("cannot read " + file);
    info.command += " --profile=" + file;
    // Must be taken before the sibling is added, since the list is no longer empty afterwards. It
    // separates profiles the user named from the one found automatically.
    bool given = !target_profiles.empty();
    if (!given)
      if (std::string sibling = sibling_profile(file); !sibling.empty()) target_profiles.push_back(sibling);
    for (const std::string& t : target_profiles) {
      profiles::TargetProfile p;
      std::string tfile = full(t).string();
      // Stops the run for a sibling as well: having no sibling is fine, but one that exists must
      // be readable.
      if (!read_profile(tfile, p)) return fail("cannot read " + tfile);
      info.targets.push_back(std::move(p));
      // Only profiles named by the user go into the command; a sibling is looked up again when the
      // command is rerun.
      if (given) info.command += " --target-profile=" + tfile;
    }
  } else if (!target_profiles.empty()) {
    return fail_usage("--target-profile goes with --profile");
  }
  // The paths here are absolute, so the command does not depend on the folder it is run from.
  info.command += " --output=" + out.string() + " " + db.string();

  std::vector<profiles::GeneratedHeader> headers;
  std::vector<std::string> notes;
  std::string project = profiles::project_text(entries, info, headers, notes);
  // Notes do not affect the exit status, and they are printed before any file is written, so they
  // appear even if a write fails.
  for (const std::string& n : notes) std::fprintf(stderr, "%s: note: %s\n", kProgram, n.c_str());
  for (const profiles::GeneratedHeader& h : headers)
    if (!profiles::write_whole_file(h.path, h.text)) return fail("cannot write " + h.path);
  // Written last, so a header that fails to be written ends the run before a project file naming
  // it appears.
  if (!profiles::write_whole_file(out.string(), project)) return fail("cannot write " + out.string());
  return 0;
}
