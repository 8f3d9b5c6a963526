// POSIX futex wait and wake: the Linux futex call on a shared (not
// process-private) word, so a waiter in another process is found through the
// mapping's page, whatever address the word has there.
#include "platform/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace plat {

bool futex_wait(std::uint32_t* word, std::uint32_t expected, int timeout_ms) {
  timespec ts{};
  timespec* limit = nullptr;
  if (timeout_ms >= 0) {
    ts.tv_sec = timeout_ms / 1000;
    ts.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
    limit = &ts;
  }
  long r = syscall(SYS_futex, word, FUTEX_WAIT, expected, limit, nullptr, 0);
  return !(r != 0 && errno == ETIMEDOUT);
}

void futex_wake(std::uint32_t* word, int count) {
  syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0);
}

}  // namespace plat
