// POSIX child programs: posix_spawn with an argument vector, never a shell.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace plat {

SpawnResult spawn_program(const std::string& program, const std::vector<std::string>& args,
                          bool wait) {
  SpawnResult result;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  if (args.empty()) argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::fflush(nullptr);  // the child must not see our buffered output twice
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    result.error = rc;
    errno = rc;
    return result;
  }
  result.started = true;
  if (!wait) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.error = errno;
      result.exit_status = -1;
      return result;
    }
  }
  if (WIFEXITED(status))
    result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_status = 128 + WTERMSIG(status);
  return result;
}

void exit_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace plat
