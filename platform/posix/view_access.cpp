// POSIX guarded copies to and from views: a view of a file that a peer
// shrank raises SIGBUS past the file's new end. A copy runs with a jump
// point of its thread armed; the handler, installed once, jumps back to it
// and the copy answers false. A SIGBUS outside a guarded copy gets the
// disposition the process had before.
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>

#include "platform/shared_memory.h"

namespace plat {

namespace {

thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_previous {};

void on_sigbus(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_guard) {
    t_guard = nullptr;
    siglongjmp(*guard, 1);
  }
  // Not a guarded copy's: the old disposition handles the fault when the
  // instruction runs again.
  sigaction(SIGBUS, &g_previous, nullptr);
  (void)sig;
  (void)info;
  (void)context;
}

void install_handler() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = on_sigbus;
    // Not blocked while handled: the jump leaves the handler for good.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &g_previous) == 0;
  }();
  (void)installed;
}

bool guarded_copy(void* to, const void* from, std::size_t size) {
  install_handler();
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;  // the handler jumped back
  t_guard = &guard;
  // The fences keep every access of the copy between arming and disarming.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard = nullptr;
  return true;
}

}  // namespace

bool read_view(const void* from, void* to, std::size_t size) { return guarded_copy(to, from, size); }

bool write_view(void* to, const void* from, std::size_t size) { return guarded_copy(to, from, size); }

}  // namespace plat
