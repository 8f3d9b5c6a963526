// POSIX threads.
#include "platform/thread.h"

#include <pthread.h>

#include <atomic>
#include <climits>

namespace plat {

struct ThreadObject {
  pthread_t thread;
};

namespace {

// What the new thread runs; owned by that thread, since the handle may be
// released before the thread gets going.
struct Start {
  ThreadFunction fn;
  void* arg;
};

void* trampoline(void* p) {
  auto* s = static_cast<Start*>(p);
  ThreadFunction fn = s->fn;
  void* arg = s->arg;
  delete s;
  fn(arg);
  return nullptr;
}

}  // namespace

ThreadHandle start_thread(ThreadFunction fn, void* arg, std::size_t stack_size) {
  if (!fn) return nullptr;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return nullptr;
  if (stack_size == kSmallestStack) {
    // The smallest stack worth having: the system minimum would not hold the
    // formatting and tracing a thread of ours does (nor a sanitizer's frames).
    std::size_t small = 64 * 1024;
    if (small < static_cast<std::size_t>(PTHREAD_STACK_MIN)) small = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, small);
  } else if (stack_size > 0) {
    pthread_attr_setstacksize(&attr, stack_size);
  }
  auto* t = new ThreadObject{pthread_t()};
  auto* s = new Start{fn, arg};
  int rc = pthread_create(&t->thread, &attr, trampoline, s);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete s;
    delete t;
    return nullptr;
  }
  return t;
}

bool join_thread(ThreadHandle thread) {
  if (!thread) return false;
  bool ok = pthread_join(thread->thread, nullptr) == 0;
  delete thread;
  return ok;
}

bool detach_thread(ThreadHandle thread) {
  if (!thread) return false;
  bool ok = pthread_detach(thread->thread) == 0;
  delete thread;
  return ok;
}

std::uint32_t current_thread_id() {
  static std::atomic<std::uint32_t> next{1};
  thread_local std::uint32_t id = next++;
  return id;
}

}  // namespace plat
