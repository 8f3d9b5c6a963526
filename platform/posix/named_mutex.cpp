// POSIX named mutexes: one empty file per mutex in the per-user namespace;
// ownership is an OFD write lock on one byte of it, so it works between
// 32-bit and 64-bit processes and is freed when the owner's process ends.
// Within a process the threads queue on a condition variable first, which
// gives the per-thread re-entrance Windows mutexes have.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <cstdlib>
#include <thread>

#include "object_files.h"

namespace plat {

namespace {

// One per mutex name per process, shared by all handles to it.
struct MutexState {
  std::string path;
  int fd = -1;
  int handles = 0;
  std::mutex m;
  std::condition_variable cv;
  bool busy = false;  // some thread of this process owns or is taking it
  std::thread::id owner;
  int count = 0;
};

std::mutex g_states_mutex;
std::map<std::string, MutexState*>& states() {
  // Never destroyed: a detached thread may still lock at process exit.
  static auto* s = new std::map<std::string, MutexState*>;
  return *s;
}

// Removes, when the process exits, the names of mutexes it alone still
// holds (the system would close its handles).
void remove_names_at_exit() {
  std::lock_guard<std::mutex> lk(g_states_mutex);
  for (auto& [path, s] : states()) {
    objects::NamespaceLock ns(path);
    if (ns.ok() && !objects::others_hold(s->fd)) unlink(path.c_str());
    // Let go now, under the lock: a process exiting at the same moment
    // must see this one gone, or neither would remove the name.
    objects::unlock_byte(s->fd, objects::kRefByte);
  }
}

}  // namespace

struct NamedMutexObject {
  MutexState* state = nullptr;
};

NamedMutexHandle create_named_mutex(const std::string& name, bool* already_existed) {
  if (already_existed) *already_existed = false;
  std::string path = objects::object_path(name);
  if (path.empty()) return nullptr;
  std::lock_guard<std::mutex> lk(g_states_mutex);
  auto it = states().find(path);
  if (it != states().end()) {
    if (already_existed) *already_existed = true;
    ++it->second->handles;
    return new NamedMutexObject{it->second};
  }
  objects::NamespaceLock ns;
  if (!ns.ok()) return nullptr;
  bool created = false;
  int fd = objects::open_object_file(path, true, &created);
  if (fd < 0) return nullptr;
  bool live = !created && objects::others_hold(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (st.st_size != 0) {
    if (live) {  // a file mapping of that name
      ::close(fd);
      errno = EEXIST;
      return nullptr;
    }
    if (ftruncate(fd, 0) != 0) {
      ::close(fd);
      return nullptr;
    }
  }
  if (!objects::take_reference(fd)) {
    ::close(fd);
    return nullptr;
  }
  if (already_existed) *already_existed = live;
  static bool registered = (std::atexit(remove_names_at_exit), true);
  (void)registered;
  auto* s = new MutexState;
  s->path = path;
  s->fd = fd;
  s->handles = 1;
  states()[path] = s;
  return new NamedMutexObject{s};
}

bool lock_named_mutex(NamedMutexHandle mutex) {
  if (!mutex || !mutex->state) {
    errno = EINVAL;
    return false;
  }
  MutexState* s = mutex->state;
  std::unique_lock<std::mutex> lk(s->m);
  if (s->busy && s->owner == std::this_thread::get_id()) {
    ++s->count;
    return true;
  }
  s->cv.wait(lk, [s] { return !s->busy; });
  s->busy = true;
  s->owner = std::this_thread::get_id();
  lk.unlock();
  bool ok = objects::lock_byte(s->fd, objects::kLockByte, true, true);
  lk.lock();
  if (!ok) {
    s->busy = false;
    s->owner = std::thread::id();
    s->cv.notify_one();
    return false;
  }
  s->count = 1;
  return true;
}

bool unlock_named_mutex(NamedMutexHandle mutex) {
  if (!mutex || !mutex->state) {
    errno = EINVAL;
    return false;
  }
  MutexState* s = mutex->state;
  std::lock_guard<std::mutex> lk(s->m);
  if (!s->busy || s->owner != std::this_thread::get_id() || s->count == 0) {
    errno = EPERM;
    return false;
  }
  if (--s->count == 0) {
    objects::unlock_byte(s->fd, objects::kLockByte);
    s->busy = false;
    s->owner = std::thread::id();
    s->cv.notify_one();
  }
  return true;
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
  {
    objects::NamespaceLock ns(s->path);
    if (ns.ok() && !objects::others_hold(s->fd)) unlink(s->path.c_str());
    ::close(s->fd);  // also drops an ownership still held
  }
  delete s;
  return true;
}

}  // namespace plat
