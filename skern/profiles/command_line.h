// What skern-profile and skern-project share as Linux commands: their exit
// statuses, the error line with the program's name, and whole-file reads
// and writes.
#pragma once

#include <string>

namespace profiles {

constexpr int kExitFailed = 1;  // the work could not be done
constexpr int kExitUsage = 2;   // a bad command line

// "program: what" on standard error; kExitFailed.
int fail(const char* program, const std::string& what);
// The same with the hint to --help; kExitUsage.
int fail_usage(const char* program, const std::string& what);

bool read_whole_file(const std::string& path, std::string& text);
bool write_whole_file(const std::string& path, const std::string& text);

}  // namespace profiles
