// Win32 Ctrl-C / Ctrl-Break: the console control handler sets a flag and
// claims the event, nothing else. The handler runs on a thread of its own,
// hence the atomic flag. SIGINT and SIGBREAK raised inside the process set
// the same flag, so the flag means one thing on every platform.
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace plat {

static std::atomic<int> g_interrupted{0};

static BOOL WINAPI tt_console_ctrl_handler(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    g_interrupted.store(1);
    return TRUE;
  }
  return FALSE;  // closing the console, log-off, shut-down: default handling
}

extern "C" void tt_interrupt_signal(int sig) {
  g_interrupted.store(1);
  std::signal(sig, tt_interrupt_signal);  // the run-time resets it on delivery
}

void install_interrupt_handler() {
  g_interrupted.store(0);
  std::signal(SIGINT, tt_interrupt_signal);
  std::signal(SIGBREAK, tt_interrupt_signal);
  // Registered last, so it sees the console's events before the run-time.
  SetConsoleCtrlHandler(tt_console_ctrl_handler, TRUE);
}

void remove_interrupt_handler() {
  SetConsoleCtrlHandler(tt_console_ctrl_handler, FALSE);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGBREAK, SIG_DFL);
}

bool interrupt_requested() { return g_interrupted.load() != 0; }
void clear_interrupt() { g_interrupted.store(0); }
void raise_interrupt_flag() { g_interrupted.store(1); }

}  // namespace plat
