// Win32 threads: CreateThread.
#include "platform/thread.h"

#include <windows.h>

namespace plat {

struct ThreadObject {
  HANDLE handle = nullptr;
};

namespace {
// What the new thread runs; it frees the block itself, so a detached
// thread needs nothing of its creator.
struct StartBlock {
  ThreadFunction fn;
  void* arg;
};

DWORD WINAPI thread_start(LPVOID p) {
  StartBlock* start = static_cast<StartBlock*>(p);
  ThreadFunction fn = start->fn;
  void* arg = start->arg;
  delete start;
  fn(arg);
  return 0;
}
}  // namespace

ThreadHandle start_thread(ThreadFunction fn, void* arg, std::size_t stack_size) {
  if (!fn) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* start = new StartBlock{fn, arg};
  // A reservation of 1 byte is rounded up to the system's smallest stack.
  DWORD flags = stack_size ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
  HANDLE h = CreateThread(nullptr, stack_size, thread_start, start, flags, nullptr);
  if (!h) {
    delete start;
    return nullptr;
  }
  auto* t = new ThreadObject;
  t->handle = h;
  return t;
}

bool join_thread(ThreadHandle thread) {
  if (!thread) return false;
  bool ok = WaitForSingleObject(thread->handle, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(thread->handle);
  delete thread;
  return ok;
}

bool detach_thread(ThreadHandle thread) {
  if (!thread) return false;
  CloseHandle(thread->handle);
  delete thread;
  return true;
}

std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

}  // namespace plat
