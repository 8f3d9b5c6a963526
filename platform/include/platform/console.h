// The console.
#pragma once

#include <string>

namespace plat {

// Reads one line from standard input without its line end; false at end of
// input or on error.
bool read_console_line(std::string& line);

// True when standard output (or standard input) is a terminal.
bool stdout_is_console();
bool stdin_is_console();

// True when `name` means the console ("con" or "con:", any case).
bool is_console_name(const std::string& name);

}  // namespace plat
