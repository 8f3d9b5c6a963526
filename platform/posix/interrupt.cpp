// POSIX Ctrl-C / Ctrl-Break: SIGINT and SIGQUIT set a flag, nothing else.
#include "platform/interrupt.h"

#include <csignal>

namespace plat {

// Turns the two signals into a flag that the program has to poll; it stays set until cleared or
// the handler is installed again.
static volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void tt_interrupt_handler(int) { g_interrupted = 1; }

void install_interrupt_handler() {
  g_interrupted = 0;
  struct sigaction sa = {};
  sa.sa_handler = tt_interrupt_handler;
  sigemptyset(&sa.sa_mask);
  // Many blocked system calls resume after the signal instead of failing with EINTR, so an
  // interrupt may go unnoticed until they return.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
}

void remove_interrupt_handler() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGQUIT, SIG_DFL);
}

bool interrupt_requested() { return g_interrupted != 0; }
void clear_interrupt() { g_interrupted = 0; }
void raise_interrupt_flag() { g_interrupted = 1; }

}  // namespace plat
