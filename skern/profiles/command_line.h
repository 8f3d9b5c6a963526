// What skern-profile and skern-project share as Linux commands: their exit
// statuses, the error line with the program's name, --help and --version,
// and whole-file reads and writes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace profiles {

constexpr int kExitFailed = 1;  // the work could not be done
constexpr int kExitUsage = 2;   // a bad command line

// "program: what" on standard error; kExitFailed.
int fail(const char* program, const std::string& what);
// The same with the hint to --help; kExitUsage.
int fail_usage(const char* program, const std::string& what);

// --help prints the usage text on standard output, --version the version
// line: then the exit status 0; -1 for any other word.
int help_or_version(std::string_view word, void (*usage)(std::FILE*), const char* version);

bool read_whole_file(const std::string& path, std::string& text);
bool write_whole_file(const std::string& path, const std::string& text);

}  // namespace profiles
