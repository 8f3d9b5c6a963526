// POSIX file mappings: one file per mapping in the per-user namespace,
// mapped MAP_SHARED. The file goes away with the last handle of any process
// (object_files.h); a file left by a crashed process is taken as absent.
// A process opens each name once: further handles to a name it holds, and
// further views of it, share the one open file and the one view. The files
// of mappings the process made and let go of while it alone held them are
// kept (".p<pid>-<n>", with an exclusive reference no one else can join) and
// renamed to the next new mapping of the same size: command data blocks come
// and go with every command, and a rename costs far fewer system calls than
// making a file and removing it.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "object_files.h"
#include "platform/object_namespace.h"

namespace plat {

// One per name this process holds: every handle to the name is this record,
// counted.
struct FileMappingObject {
  std::string path;
  int fd = -1;            // -1 once the last handle closed (views may remain)
  std::uint32_t size = 0;
  int handles = 0;
  void* view = nullptr;    // stays mapped while handles remain, even with no view in use
  int views = 0;
  bool made_here = false;  // this process made it (it may keep the file)
};
using OpenMapping = FileMappingObject;

namespace {

std::mutex g_mutex;  // guards both tables and every OpenMapping
std::map<std::string, OpenMapping*>& by_path() {
  static auto* t = new std::map<std::string, OpenMapping*>;  // outlives every thread
  return *t;
}
std::map<void*, OpenMapping*>& by_view() {
  static auto* t = new std::map<void*, OpenMapping*>;
  return *t;
}

// A file kept for reuse, with its view still mapped.
struct Kept {
  int fd;
  std::uint32_t size;
  std::string path;
  void* view;
};
constexpr std::size_t kKeptFiles = 8;
std::vector<Kept>& kept() {
  static auto* v = new std::vector<Kept>;  // outlives every thread
  return *v;
}

// Zero-fills a kept file of `size` bytes through its view, as a new mapping
// is: a small one by clearing the bytes, a larger one by cutting the file to
// nothing and back.
constexpr std::uint32_t kClearedInPlace = 65536;
bool empty_file(int fd, void* view, std::uint32_t size) {
  if (size <= kClearedInPlace) {
    std::memset(view, 0, size);
    return true;
  }
  return ftruncate(fd, 0) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
}

void drop_kept(const Kept& k) {
  unlink(k.path.c_str());
  munmap(k.view, k.size);
  ::close(k.fd);
}

// A kept file of `size` bytes renamed to `path` (never over another file),
// emptied while no one else can hold it and then opened to others; -1 when
// none fits or `path` is taken. `*view` receives its view.
int reuse_kept(const std::string& path, std::uint32_t size, void** view) {
  auto& v = kept();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->size != size) continue;
    Kept k = *it;
    if (renameat2(AT_FDCWD, k.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return -1;  // the name is another's: opened the usual way
      v.erase(it);
      drop_kept(k);
      return -1;
    }
    v.erase(it);
    if (!empty_file(k.fd, k.view, size) || !objects::make_shared_reference(k.fd)) {
      munmap(k.view, k.size);
      objects::release_object(k.fd, path);
      return -1;
    }
    *view = k.view;
    return k.fd;
  }
  return -1;
}

// Keeps the file of a mapping this process alone holds instead of removing
// it; false (nothing done) when it cannot.
bool keep_file(OpenMapping* m) {
  static const pid_t pid = getpid();
  static unsigned counter = 0;
  if (!m->made_here || m->views > 0 || !m->view || kept().size() >= kKeptFiles) return false;
  if (!objects::make_sole_reference(m->fd)) return false;
  std::string keep = objects::dir_with_slash();
  if (keep.empty()) return false;
  keep += ".p" + std::to_string(pid) + "-" + std::to_string(counter++);
  if (rename(m->path.c_str(), keep.c_str()) != 0) return false;
  kept().push_back({m->fd, m->size, keep, m->view});
  m->view = nullptr;
  return true;
}

// Lets go of the names the process still holds when it exits, as the system
// closes a process's handles.
void release_at_exit() {
  std::lock_guard<std::mutex> lk(g_mutex);
  for (const Kept& k : kept()) drop_kept(k);
  kept().clear();
  for (auto& [path, m] : by_path()) {
    objects::release_object(m->fd, path);
    m->fd = -1;
  }
}

// A mutex is a file of its own kind; a mapping may not take its name.
bool mutex_named(const std::string& name) {
  std::string d = objects::dir_with_slash();
  struct stat st;
  return !d.empty() && stat((d + ".m" + object_file_name(name)).c_str(), &st) == 0;
}

}  // namespace

namespace {

FileMappingHandle open_mapping(const std::string& name, std::uint32_t size, bool create,
                               MappingStatus* status) {
  if (status) *status = MappingStatus::Failed;
  std::string path = objects::object_path(name);
  if (path.empty()) return nullptr;
  static bool registered = (std::atexit(release_at_exit), true);
  (void)registered;
  std::lock_guard<std::mutex> lk(g_mutex);
  if (auto it = by_path().find(path); it != by_path().end()) {
    ++it->second->handles;
    if (status) *status = MappingStatus::AlreadyExists;
    return it->second;
  }
  auto init = [size](int fd) { return ftruncate(fd, static_cast<off_t>(size)) == 0; };
  bool created = false;
  std::uint64_t have = size;
  void* view = nullptr;
  int fd = create ? reuse_kept(path, size, &view) : -1;
  if (fd >= 0)
    created = true;
  else
    fd = objects::acquire_object(path, create ? std::function<bool(int)>(init) : nullptr, &created,
                                 &have);
  if (fd < 0) return nullptr;
  if (have == 0 || have > 0xFFFFFFFFull || (created && mutex_named(name))) {
    objects::release_object(fd, path);
    errno = have == 0 || have > 0xFFFFFFFFull ? EINVAL : EEXIST;
    return nullptr;
  }
  auto* m = new OpenMapping;
  m->path = path;
  m->fd = fd;
  m->size = static_cast<std::uint32_t>(have);
  m->handles = 1;
  m->made_here = created;
  m->view = view;
  by_path()[path] = m;
  if (status) *status = created ? MappingStatus::Created : MappingStatus::AlreadyExists;
  return m;
}

void forget_if_unused(OpenMapping* m) {
  if (m->handles > 0 || m->views > 0) return;
  if (m->view) munmap(m->view, m->size);
  delete m;
}

}  // namespace

FileMappingHandle create_file_mapping(const std::string& name, std::uint32_t size,
                                      MappingStatus* status) {
  if (size == 0) {
    if (status) *status = MappingStatus::Failed;
    errno = EINVAL;
    return nullptr;
  }
  return open_mapping(name, size, true, status);
}

FileMappingHandle open_file_mapping(const std::string& name) {
  return open_mapping(name, 0, false, nullptr);
}

std::uint32_t file_mapping_size(FileMappingHandle mapping) {
  return mapping ? mapping->size : 0;
}

void* map_view(FileMappingHandle mapping) {
  if (!mapping || mapping->handles == 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::lock_guard<std::mutex> lk(g_mutex);
  OpenMapping* m = mapping;
  if (!m->view) {
    if (m->fd < 0) {
      errno = EINVAL;
      return nullptr;
    }
    void* p = mmap(nullptr, m->size, PROT_READ | PROT_WRITE, MAP_SHARED, m->fd, 0);
    if (p == MAP_FAILED) return nullptr;
    m->view = p;
  }
  if (m->views++ == 0) by_view()[m->view] = m;
  return m->view;
}

bool unmap_view(void* view) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = by_view().find(view);
  if (it == by_view().end()) {
    errno = EINVAL;
    return false;
  }
  OpenMapping* m = it->second;
  if (--m->views > 0) return true;
  by_view().erase(it);
  // The view stays mapped while the process holds the mapping: mapping it
  // again, and keeping its file for reuse, then costs no system call.
  if (m->handles > 0) return true;
  forget_if_unused(m);
  return true;
}

bool close_file_mapping(FileMappingHandle mapping) {
  if (!mapping) {
    errno = EINVAL;
    return false;
  }
  std::lock_guard<std::mutex> lk(g_mutex);
  OpenMapping* m = mapping;
  if (m->handles <= 0) {
    errno = EINVAL;
    return false;
  }
  if (--m->handles > 0) return true;
  by_path().erase(m->path);
  if (!keep_file(m)) objects::release_object(m->fd, m->path);
  m->fd = -1;
  forget_if_unused(m);
  return true;
}

std::uint32_t read_file_mapping(FileMappingHandle mapping, std::uint32_t offset, void* out,
                                std::uint32_t size) {
  if (!mapping) return 0;
  int fd;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    fd = mapping->fd;
  }
  std::uint32_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, static_cast<char*>(out) + done, size - done,
                      static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return done;
}

}  // namespace plat
