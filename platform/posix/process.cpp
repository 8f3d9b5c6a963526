// POSIX child programs: posix_spawn with an argument vector, never a shell.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <time.h>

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

namespace {

int status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess start_child(const std::string& program, const std::vector<std::string>& args,
                         const ChildOutput& output) {
  ChildProcess child;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  if (args.empty()) argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (!output.stdout_path.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.stdout_path.c_str(), flags, 0600);
  if (!output.stderr_path.empty())
    posix_spawn_file_actions_addopen(&actions, 2, output.stderr_path.c_str(), flags, 0600);

  std::fflush(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    child.error = rc;
    errno = rc;
    return child;
  }
  child.started = true;
  child.pid = static_cast<unsigned long>(pid);
  return child;
}

bool wait_child(ChildProcess& child, unsigned timeout_ms) {
  if (!child.started) return false;
  if (child.ended) return true;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(child.pid), &status, WNOHANG);
    if (r == static_cast<pid_t>(child.pid)) {
      child.ended = true;
      child.exit_status = status_of(status);
      return true;
    }
    if (r < 0 && errno != EINTR) {
      child.ended = true;  // not our child any more: nothing left to wait for
      child.exit_status = -1;
      return true;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long elapsed =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= timeout_ms) return false;
    timespec pause{0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

bool kill_child(ChildProcess& child) {
  if (!child.started || child.ended) return false;
  return kill(static_cast<pid_t>(child.pid), SIGKILL) == 0;
}

bool process_alive(unsigned long pid) {
  if (pid == 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A zombie still answers kill(); it has ended all the same.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lu/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return true;
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* close_paren = nullptr;
  for (const char* q = buf; *q; ++q)
    if (*q == ')') close_paren = q;
  return !(close_paren && close_paren[1] == ' ' && close_paren[2] == 'Z');
}

void exit_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace plat
