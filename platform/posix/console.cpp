// POSIX console.
#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace plat {

bool read_console_line(std::string& line) {
  line.clear();
  std::fflush(stdout);
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool stdout_is_console() { return isatty(STDOUT_FILENO) == 1; }
bool stdin_is_console() { return isatty(STDIN_FILENO) == 1; }

bool is_console_name(const std::string& name) {
  if (name.size() != 3 && !(name.size() == 4 && name[3] == ':')) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return lower(name[0]) == 'c' && lower(name[1]) == 'o' && lower(name[2]) == 'n';
}

}  // namespace plat
