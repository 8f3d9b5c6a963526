// Win32 child programs: CreateProcessA with a command line built so that the
// child's run-time splits it back into exactly the given arguments. No shell
// (cmd.exe) is involved, so no character is interpreted.
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace plat {

// Appends one argument as the C run-time's command-line parser reads it:
// quoted when it is empty or holds a blank, tab or quote; inside quotes a
// run of backslashes is doubled when a quote (or the closing quote) follows
// it, and every quote gets a backslash.
static void append_quoted(std::string& cmd, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    cmd += arg;
    return;
  }
  cmd += '"';
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      cmd.append(backslashes * 2 + 1, '\\');
    } else {
      cmd.append(backslashes, '\\');
    }
    backslashes = 0;
    cmd += c;
  }
  cmd.append(backslashes * 2, '\\');
  cmd += '"';
}

// The program name (args[0]) is read by other rules: up to the next blank,
// or between quotes with no escapes at all.
static void append_program_name(std::string& cmd, const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t\"") == std::string::npos) {
    cmd += name;
    return;
  }
  cmd += '"';
  for (char c : name)
    if (c != '"') cmd += c;  // a quote cannot be written inside the name
  cmd += '"';
}

// The command line of `args` (or of `program` alone when `args` is empty).
static std::string command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd;
  append_program_name(cmd, args.empty() ? program : args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    cmd += ' ';
    append_quoted(cmd, args[i]);
  }
  return cmd;
}

SpawnResult spawn_program(const std::string& program, const std::vector<std::string>& args,
                          bool wait) {
  SpawnResult result;
  std::string cmd = command_line(program, args);

  std::fflush(nullptr);  // the child must not see our buffered output twice
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The child shares our console and inherits our standard handles (a pipe
  // when the output is captured).
  if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &si, &pi)) {
    result.error = static_cast<int>(GetLastError());
    return result;
  }
  result.started = true;
  CloseHandle(pi.hThread);
  if (!wait) {
    CloseHandle(pi.hProcess);
    return result;
  }
  DWORD code = 0;
  if (WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(pi.hProcess, &code)) {
    result.error = static_cast<int>(GetLastError());
    result.exit_status = -1;
  } else {
    result.exit_status = static_cast<int>(code);
  }
  CloseHandle(pi.hProcess);
  return result;
}

namespace {

// The handles of children started by start_child, by process identifier:
// the exit status can only be read through a handle held since the start.
std::mutex g_children_mutex;
std::map<unsigned long, HANDLE>& children() {
  static std::map<unsigned long, HANDLE> m;
  return m;
}

HANDLE child_handle(const ChildProcess& child) {
  std::lock_guard<std::mutex> lk(g_children_mutex);
  auto it = children().find(child.pid);
  return it == children().end() ? nullptr : it->second;
}

// A file for a child's output, created (emptied) and inheritable.
HANDLE output_file(const std::string& path) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A kill reports the status a SIGKILL does on the other platform.
constexpr UINT kKilledStatus = 128 + 9;

}  // namespace

ChildProcess start_child(const std::string& program, const std::vector<std::string>& args,
                         const ChildOutput& output) {
  ChildProcess child;
  std::string cmd = command_line(program, args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  HANDLE out = nullptr, err = nullptr;
  if (!output.stdout_path.empty() || !output.stderr_path.empty()) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!output.stdout_path.empty()) {
      out = output_file(output.stdout_path);
      if (out == INVALID_HANDLE_VALUE) {
        child.error = static_cast<int>(GetLastError());
        return child;
      }
      si.hStdOutput = out;
    }
    if (!output.stderr_path.empty()) {
      err = output_file(output.stderr_path);
      if (err == INVALID_HANDLE_VALUE) {
        child.error = static_cast<int>(GetLastError());
        if (out) CloseHandle(out);
        return child;
      }
      si.hStdError = err;
    }
  }
  std::fflush(nullptr);
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &si, &pi);
  DWORD create_error = GetLastError();
  if (out) CloseHandle(out);
  if (err) CloseHandle(err);
  if (!ok) {
    child.error = static_cast<int>(create_error);
    SetLastError(create_error);
    return child;
  }
  CloseHandle(pi.hThread);
  child.started = true;
  child.pid = pi.dwProcessId;
  std::lock_guard<std::mutex> lk(g_children_mutex);
  children()[child.pid] = pi.hProcess;
  return child;
}

bool wait_child(ChildProcess& child, unsigned timeout_ms) {
  if (!child.started) return false;
  if (child.ended) return true;
  HANDLE h = child_handle(child);
  if (!h) {
    child.ended = true;  // not a child of ours: nothing left to wait for
    child.exit_status = -1;
    return true;
  }
  if (WaitForSingleObject(h, timeout_ms) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  child.exit_status = GetExitCodeProcess(h, &code) ? static_cast<int>(code) : -1;
  child.ended = true;
  std::lock_guard<std::mutex> lk(g_children_mutex);
  children().erase(child.pid);
  CloseHandle(h);
  return true;
}

bool kill_child(ChildProcess& child) {
  if (!child.started || child.ended) return false;
  HANDLE h = child_handle(child);
  return h && TerminateProcess(h, kKilledStatus) != 0;
}

bool process_alive(unsigned long pid) {
  if (pid == 0) return false;
  HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                         static_cast<DWORD>(pid));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to open
  bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

void exit_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

unsigned long process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

}  // namespace plat
