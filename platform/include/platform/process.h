// Starting child programs.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct SpawnResult {
  bool started = false;  // false: the program could not be started
  int exit_status = 0;   // the child's exit status when `started` and waited for
  int error = 0;         // system error code when not started
};

// Starts `program` (a path; no search is made) with the argument vector
// `args` (args[0] is the name the child sees as its program name) and, when
// `wait` is true, waits for it and returns its exit status. The arguments
// reach the child exactly as given: no shell is involved and no character is
// interpreted. A child killed by a signal reports status 128 + signal.
SpawnResult spawn_program(const std::string& program, const std::vector<std::string>& args,
                          bool wait = true);

// Ends the process at once with `status` (after flushing stdio).
[[noreturn]] void exit_process(int status);

// This process's identifier.
unsigned long process_id();

}  // namespace plat
