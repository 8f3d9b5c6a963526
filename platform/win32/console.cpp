// Win32 console.
#include "platform/console.h"

#include <windows.h>

#include <cstdio>

namespace plat {

bool read_console_line(std::string& line) {
  line.clear();
  std::fflush(stdout);
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // Standard input may be in binary mode or a pipe fed with CR LF lines.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// A handle is the console when the console accepts a mode query on it
// (a file or pipe does not).
static bool is_console_handle(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

bool stdout_is_console() { return is_console_handle(STD_OUTPUT_HANDLE); }
bool stdin_is_console() { return is_console_handle(STD_INPUT_HANDLE); }

}  // namespace plat
