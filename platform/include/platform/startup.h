// What a program learns about how it was started.
#pragma once

#include <string>

namespace plat {

// The show mode the starting program asked for, or `fallback` when it gave
// none (on POSIX there is no such request: always `fallback`).
int startup_show_mode(int fallback);

// The process's command line as one text, program name first, in the
// Windows form: on Windows as the system keeps it; on POSIX rebuilt from the
// argument vector, each argument that is empty or holds a blank, a tab or a
// double quote enclosed in double quotes (inner quotes and the backslashes
// before them escaped by backslashes).
std::string process_command_line();

// A handle standing for the running program's module (its base address).
void* module_handle();

// The full path of the module (program or library) that contains `address`,
// or "" when the system cannot tell.
std::string module_path_of(const void* address);

}  // namespace plat
