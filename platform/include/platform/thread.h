// Threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct ThreadObject;
using ThreadHandle = ThreadObject*;
using ThreadFunction = void (*)(void* arg);

// Stack size that asks for the smallest stack the system allows.
constexpr std::size_t kSmallestStack = 1;

// Starts `fn(arg)` on a new thread with the given stack size (0 = default,
// kSmallestStack = the system's minimum). nullptr on failure.
ThreadHandle start_thread(ThreadFunction fn, void* arg, std::size_t stack_size = 0);

// Waits for the thread to end and releases the handle.
bool join_thread(ThreadHandle thread);

// Releases the handle; the thread runs on until it ends by itself.
bool detach_thread(ThreadHandle thread);

// An identifier of the calling thread, unique within the process.
std::uint32_t current_thread_id();

}  // namespace plat
