// Win32 child programs: CreateProcessA with a command line built so that the
// child's run-time splits it back into exactly the given arguments. No shell
// (cmd.exe) is involved, so no character is interpreted.
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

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

SpawnResult spawn_program(const std::string& program, const std::vector<std::string>& args,
                          bool wait) {
  SpawnResult result;
  std::string cmd;
  append_program_name(cmd, args.empty() ? program : args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    cmd += ' ';
    append_quoted(cmd, args[i]);
  }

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

void exit_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

unsigned long process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

}  // namespace plat
