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

// A child started without waiting, to be waited for or killed later.
struct ChildProcess {
  bool started = false;  // false: the program could not be started
  int error = 0;         // system error code when not started
  unsigned long pid = 0;
  bool ended = false;    // set once wait_child saw it end
  int exit_status = 0;   // valid when `ended`; a kill by a signal is 128 + signal
};

// Where a child's standard output and error go: "" inherits ours, a path
// is created (truncated) for it.
struct ChildOutput {
  std::string stdout_path;
  std::string stderr_path;
};

// Starts `program` like spawn_program without waiting.
ChildProcess start_child(const std::string& program, const std::vector<std::string>& args,
                         const ChildOutput& output = {});

// Waits up to `timeout_ms` for the child to end; true (with exit_status set)
// once it has. May be called again after a time-out.
bool wait_child(ChildProcess& child, unsigned timeout_ms);

// Kills the child at once (SIGKILL on POSIX); it must still be waited for.
bool kill_child(ChildProcess& child);

// True while a process with this identifier exists (and is not a zombie
// of ours that was already waited for).
bool process_alive(unsigned long pid);

// Ends the process at once with `status` (after flushing stdio).
[[noreturn]] void exit_process(int status);

// This process's identifier.
unsigned long process_id();

}  // namespace plat
