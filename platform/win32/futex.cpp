// Win32 futex wait and wake. The system's address waits reach only the
// threads of one process, so a wait between processes polls the word,
// yielding the processor between looks; a wake has nothing to do.
#include "platform/futex.h"

#include <windows.h>

namespace plat {

bool futex_wait(std::uint32_t* word, std::uint32_t expected, int timeout_ms) {
  const ULONGLONG start = GetTickCount64();
  for (unsigned spins = 0;; ++spins) {
    if (*reinterpret_cast<volatile LONG*>(word) != static_cast<LONG>(expected)) return true;
    if (timeout_ms >= 0 && GetTickCount64() - start >= static_cast<ULONGLONG>(timeout_ms)) return false;
    Sleep(spins < 64 ? 0 : 1);
  }
}

void futex_wake(std::uint32_t*, int) {}

}  // namespace plat
