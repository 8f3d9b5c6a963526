// The shared pieces of the profile commands.
#include "command_line.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace profiles {

// Gives the profile commands their error lines, their answers to --help and --version and their
// file access; failures come back as return values, so the caller decides when to exit.
int fail(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program, what.c_str());
  return kExitFailed;
}

int fail_usage(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program, what.c_str());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return kExitUsage;
}

int help_or_version(std::string_view word, void (*usage)(std::FILE*), const char* version) {
  if (word == "--help") {
    usage(stdout);
    return 0;
  }
  if (word == "--version") {
    std::puts(version);
    return 0;
  }
  return -1;
}

bool read_whole_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  // An empty file sets the failbit of s here, but s.str() is still "" and the read counts as done.
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool write_whole_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a write that fails this late still shows in the state returned
  // below.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace profiles
