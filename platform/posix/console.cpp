// POSIX console.
#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace plat {

// Reads one line from standard input without its '\n', flushing stdout first so a pending prompt
// shows. False means input ended before any character was read.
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

}  // namespace plat
