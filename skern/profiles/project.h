// Compilation databases (compile_commands.json) turned into a project
// option file of skern1: each file of the build becomes a module with its
// own include directories, macros, forced includes and language level,
// inside +scope ... -scope so that flags that differ between files stay
// with their file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace profiles {

// One entry of the database: the compiler's argument vector (from
// "arguments", or "command" split as a shell splits it).
struct CompileEntry {
  std::string directory;
  std::string file;
  std::vector<std::string> arguments;
};

// Reads the JSON text of a database. False with `error` set when it is
// not an array of entries with "directory", "file" and "arguments" or
// "command" strings.
bool read_database(std::string_view json, std::vector<CompileEntry>& entries, std::string& error);

// Splits a command line as a POSIX shell does: blanks separate words,
// single quotes keep everything, double quotes keep everything except that
// a backslash before a double quote, backslash, dollar or backquote is
// dropped, and a backslash outside quotes keeps the next character.
std::vector<std::string> split_command(std::string_view command);

// A -D or -U of the build, in order.
struct MacroChange {
  bool define = true;
  std::string name;   // with the parameter list of a function-like macro
  std::string value;  // "1" for -DNAME
  bool operator==(const MacroChange&) const = default;
};

// What skern1 needs of one file's flags.
struct ModuleFlags {
  std::vector<std::string> include_dirs;  // -iquote, -I, -isystem, in search order
  std::vector<std::string> after_dirs;    // -idirafter: after the compiler's own
  std::vector<MacroChange> macros;        // -D, -U, and what -std, -ansi, -pthread imply
  std::vector<std::string> includes;      // -include files
  int word_size = 0;                      // 32 for -m32, 64 for -m64 (the last one); 0: the default
  bool operator==(const ModuleFlags&) const = default;
};

// The flags of an entry, with relative paths made absolute against its
// directory.
ModuleFlags module_flags(const CompileEntry& entry);

// The entry's source file as an absolute path.
std::string module_path(const CompileEntry& entry);

// The -i directories of a profile's option file, in order.
std::vector<std::string> profile_include_dirs(std::string_view profile_text);

// The word size of a profile's target in bits (from its pointer size,
// -sp4 32, -sp8 64); 0 when it gives none.
int profile_word_size(std::string_view profile_text);

// A profile and what the project file needs of it.
struct TargetProfile {
  std::string file;               // its option file
  std::vector<std::string> dirs;  // its -i directories
  int word_size = 0;              // its target's word size (0 unknown)
};

// A header the project file names with -header (macros an option word
// cannot carry), to be written beside it.
struct GeneratedHeader {
  std::string path;
  std::string text;
};

struct ProjectInfo {
  std::string database;                  // where the entries came from
  std::string command;                   // the command that regenerates the file
  TargetProfile profile;                 // the compiler profile (file "" none)
  std::vector<TargetProfile> targets;    // profiles of other targets (-m32, -m64)
  std::string header_base;               // generated headers: header_base-N.h
};

// The project option file; the headers it names are added to `headers`,
// and what the user should know of how the build was read (a file
// compiled twice, a target without a profile) to `notes`.
//
// A file compiled for another word size than the profile's (-m32, -m64)
// is read under the profile of that target: then every scope names its
// own profile. A file the build compiles more than once is analysed once,
// with the flags of its first compile command (a module is read once per
// run); other flags of it are noted.
std::string project_text(const std::vector<CompileEntry>& entries, const ProjectInfo& info,
                         std::vector<GeneratedHeader>& headers, std::vector<std::string>& notes);

}  // namespace profiles
