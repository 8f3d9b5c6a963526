// POSIX named mutexes: a small file per mutex in the per-user namespace
// (".m" + the object's file name), mapped by every process that holds it.
// Its first 32-bit word is a priority-inheriting futex that the kernel knows
// the layout of, so 32-bit and 64-bit processes share it as they are:
//
//   offset 0, u32: 0 when free, else the owner thread's id, with bit 31
//                  (FUTEX_WAITERS) set while others wait in the kernel
//
// Taking a free mutex and giving back one nobody waits for are one atomic
// compare-and-swap each, with no system call. A waiter sleeps in the kernel,
// which hands the mutex on when its owner gives it back or ends: the owner
// of a waited-for mutex is known to the kernel, and a mutex whose owner ended
// while no one waited is answered "owner gone" and taken over here. Nesting
// is counted per process; only the owner thread touches its count.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "object_files.h"
#include "platform/object_namespace.h"

namespace plat {

namespace {

constexpr off_t kMutexFileSize = 64;  // the owner word and room to grow

// One per mutex name per process, shared by all handles to it.
struct MutexState {
  std::string path;
  int fd = -1;
  std::uint32_t* word = nullptr;
  int handles = 0;
  int count = 0;  // levels the owner thread holds; touched by the owner only
};

std::mutex g_states_mutex;
std::map<std::string, MutexState*>& states() {
  // Never destroyed: a detached thread may still lock at process exit.
  static auto* s = new std::map<std::string, MutexState*>;
  return *s;
}

// Lets go of the names the process still holds when it exits (the system
// would close its handles).
void release_at_exit() {
  std::lock_guard<std::mutex> lk(g_states_mutex);
  for (auto& [path, s] : states()) {
    objects::release_object(s->fd, path);
    s->fd = -1;
  }
}

std::uint32_t this_thread_id() {
  thread_local std::uint32_t tid = static_cast<std::uint32_t>(syscall(SYS_gettid));
  return tid;
}

std::atomic_ref<std::uint32_t> owner_word(MutexState* s) { return std::atomic_ref<std::uint32_t>(*s->word); }

bool owned_here(MutexState* s) {
  return (owner_word(s).load(std::memory_order_relaxed) & FUTEX_TID_MASK) == this_thread_id();
}

long futex_pi(MutexState* s, int op, const timespec* limit = nullptr) {
  return syscall(SYS_futex, s->word, op, 0, limit, nullptr, 0);
}

// No time limit for a lock.
constexpr int kNoLimit = -1;

// The slow path of a lock: sleeps in the kernel until the mutex is handed
// over (at most `wait_ms` when not kNoLimit; 0 answers false at once), or
// takes it over from an owner that ended.
bool lock_contended(MutexState* s, int wait_ms) {
  const std::uint32_t me = this_thread_id();
  // The kernel takes the limit of a wait as a time of the real-time clock.
  timespec limit{};
  if (wait_ms > 0) {
    clock_gettime(CLOCK_REALTIME, &limit);
    limit.tv_sec += wait_ms / 1000;
    limit.tv_nsec += static_cast<long>(wait_ms % 1000) * 1000000L;
    if (limit.tv_nsec >= 1000000000L) {
      ++limit.tv_sec;
      limit.tv_nsec -= 1000000000L;
    }
  }
  for (;;) {
    std::uint32_t v = 0;
    if (owner_word(s).compare_exchange_strong(v, me, std::memory_order_acquire)) return true;
    long r = wait_ms == 0 ? futex_pi(s, FUTEX_TRYLOCK_PI)
                          : futex_pi(s, FUTEX_LOCK_PI, wait_ms > 0 ? &limit : nullptr);
    if (r == 0) return true;
    switch (errno) {
      case EINTR:
        break;
      case ETIMEDOUT:
        return false;
      case EAGAIN:
      case EBUSY:
        if (wait_ms == 0) return false;
        break;
      case ESRCH:
      case EOWNERDEAD:
        // The owner ended without giving it back and no one was waiting:
        // the word still names it. Taken over, waiters kept.
        v = owner_word(s).load();
        if ((v & FUTEX_TID_MASK) != 0 &&
            owner_word(s).compare_exchange_strong(v, me | (v & FUTEX_WAITERS),
                                                  std::memory_order_acquire))
          return true;
        break;
      default:
        return false;
    }
  }
}

}  // namespace

struct NamedMutexObject {
  MutexState* state = nullptr;
};

NamedMutexHandle create_named_mutex(const std::string& name, bool* already_existed) {
  if (already_existed) *already_existed = false;
  std::string dir = objects::dir_with_slash();
  if (dir.empty()) return nullptr;
  std::string path = dir + ".m" + object_file_name(name);
  static bool registered = (std::atexit(release_at_exit), true);
  (void)registered;
  std::lock_guard<std::mutex> lk(g_states_mutex);
  auto it = states().find(path);
  if (it != states().end()) {
    if (already_existed) *already_existed = true;
    ++it->second->handles;
    return new NamedMutexObject{it->second};
  }
  // A live mapping of that name keeps the name from a mutex.
  std::string mapping_path = objects::object_path(name);
  struct stat st;
  if (stat(mapping_path.c_str(), &st) == 0) {
    int fd = objects::acquire_object(mapping_path, nullptr, nullptr);
    if (fd >= 0) {
      objects::release_object(fd, mapping_path);
      errno = EEXIST;
      return nullptr;
    }
  }
  bool created = false;
  int fd = objects::acquire_object(
      path, [](int f) { return ftruncate(f, kMutexFileSize) == 0; }, &created);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(std::uint32_t))) {
    objects::release_object(fd, path);
    errno = EINVAL;
    return nullptr;
  }
  void* p = mmap(nullptr, kMutexFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    objects::release_object(fd, path);
    return nullptr;
  }
  if (already_existed) *already_existed = !created;
  auto* s = new MutexState;
  s->path = path;
  s->fd = fd;
  s->word = static_cast<std::uint32_t*>(p);
  s->handles = 1;
  states()[path] = s;
  return new NamedMutexObject{s};
}

namespace {

bool take(NamedMutexHandle mutex, int wait_ms) {
  if (!mutex || !mutex->state) {
    errno = EINVAL;
    return false;
  }
  MutexState* s = mutex->state;
  if (owned_here(s)) {
    ++s->count;
    return true;
  }
  std::uint32_t v = 0;
  if (!owner_word(s).compare_exchange_strong(v, this_thread_id(), std::memory_order_acquire) &&
      !lock_contended(s, wait_ms))
    return false;
  s->count = 1;
  return true;
}

}  // namespace

bool lock_named_mutex(NamedMutexHandle mutex) { return take(mutex, kNoLimit); }

bool lock_named_mutex_timeout(NamedMutexHandle mutex, unsigned timeout_ms) {
  return take(mutex, timeout_ms == 0 ? 1 : static_cast<int>(timeout_ms));
}

bool try_lock_named_mutex(NamedMutexHandle mutex) { return take(mutex, 0); }

bool unlock_named_mutex(NamedMutexHandle mutex) {
  if (!mutex || !mutex->state) {
    errno = EINVAL;
    return false;
  }
  MutexState* s = mutex->state;
  if (!owned_here(s) || s->count == 0) {
    errno = EPERM;
    return false;
  }
  if (--s->count > 0) return true;
  std::uint32_t v = this_thread_id();
  if (owner_word(s).compare_exchange_strong(v, 0, std::memory_order_release)) return true;
  // Someone waits: the kernel hands it over.
  return futex_pi(s, FUTEX_UNLOCK_PI) == 0;
}

bool close_named_mutex(NamedMutexHandle mutex) {
  if (!mutex) {
    errno = EINVAL;
    return false;
  }
  MutexState* s = mutex->state;
  delete mutex;
  std::lock_guard<std::mutex> lk(g_states_mutex);
  if (--s->handles > 0) return true;
  states().erase(s->path);
  if (s->count > 0 && owned_here(s)) {  // closing the last handle lets go of it
    s->count = 1;
    NamedMutexObject h{s};
    unlock_named_mutex(&h);
  }
  munmap(s->word, kMutexFileSize);
  objects::release_object(s->fd, s->path);
  delete s;
  return true;
}

}  // namespace plat
