// Waiting on a 32-bit word in shared memory until another process (of either
// bitness) changes it and wakes the waiters: the wait/wake pair under the
// bridge's mutexes and window queues, and under the benchmark's floor.
#pragma once

#include <cstdint>

namespace plat {

// No time limit for futex_wait.
inline constexpr int kWaitForever = -1;

// Waits while *word holds `expected`, at most `timeout_ms` (kWaitForever: no
// limit). Returns at once when the word holds another value; may also return
// early (a wake, a signal): callers test the word again. False only when the
// time ran out.
bool futex_wait(std::uint32_t* word, std::uint32_t expected, int timeout_ms);

// Wakes up to `count` waiters of the word in any process.
void futex_wake(std::uint32_t* word, int count);

}  // namespace plat
