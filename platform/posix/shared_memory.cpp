// POSIX file mappings: one file per mapping in the per-user namespace,
// mapped MAP_SHARED. The file goes away with the last handle of any process
// (object_files.h); a file left by a crashed process is taken as absent.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <cstdlib>

#include "object_files.h"

namespace plat {

struct FileMappingObject {
  int fd = -1;
  std::uint32_t size = 0;
  std::string path;
};

namespace {

std::mutex g_views_mutex;

// Every open mapping of the process, so that the names it alone holds go
// away when it exits, as its handles would be closed by the system.
std::mutex g_open_mutex;
std::set<FileMappingObject*>& open_mappings() {
  static auto* s = new std::set<FileMappingObject*>;  // outlives every thread
  return *s;
}

void remove_names_at_exit() {
  std::lock_guard<std::mutex> lk(g_open_mutex);
  for (FileMappingObject* m : open_mappings()) {
    objects::NamespaceLock ns(m->path);
    if (ns.ok() && !objects::others_hold(m->fd)) unlink(m->path.c_str());
    // Let go now, under the lock: a process exiting at the same moment
    // must see this one gone, or neither would remove the name.
    objects::unlock_byte(m->fd, objects::kRefByte);
  }
}

void track(FileMappingObject* m) {
  static bool registered = (std::atexit(remove_names_at_exit), true);
  (void)registered;
  std::lock_guard<std::mutex> lk(g_open_mutex);
  open_mappings().insert(m);
}
std::map<void*, std::size_t>& views() {
  static auto* v = new std::map<void*, std::size_t>;  // outlives every thread
  return *v;
}

// Opens or creates the file of `name` under the namespace lock. A file that
// no other process holds is stale: it is reset as a new one when creating,
// and ignored when only opening.
FileMappingHandle open_mapping(const std::string& name, std::uint32_t size, bool create,
                               MappingStatus* status) {
  if (status) *status = MappingStatus::Failed;
  objects::NamespaceLock ns;
  if (!ns.ok()) return nullptr;
  std::string path = objects::object_path(name);
  bool created = false;
  int fd = objects::open_object_file(path, create, &created);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  bool live = !created && objects::others_hold(fd);
  if (live && st.st_size == 0) {  // a mutex or other object of that name
    ::close(fd);
    errno = EEXIST;
    return nullptr;
  }
  if (!live && !create) {
    ::close(fd);
    errno = ENOENT;
    return nullptr;
  }
  std::uint32_t have;
  if (live) {
    have = static_cast<std::uint32_t>(st.st_size);
  } else {
    // New (or stale, therefore new): zero-filled at the requested size.
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      ::close(fd);
      if (created) unlink(path.c_str());
      return nullptr;
    }
    have = size;
  }
  if (!objects::take_reference(fd)) {
    ::close(fd);
    if (!live) unlink(path.c_str());
    return nullptr;
  }
  auto* m = new FileMappingObject;
  m->fd = fd;
  m->size = have;
  m->path = path;
  track(m);
  if (status) *status = live ? MappingStatus::AlreadyExists : MappingStatus::Created;
  return m;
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

std::uint32_t file_mapping_size(FileMappingHandle mapping) { return mapping ? mapping->size : 0; }

void* map_view(FileMappingHandle mapping) {
  if (!mapping || mapping->size == 0) {
    errno = EINVAL;
    return nullptr;
  }
  void* p = mmap(nullptr, mapping->size, PROT_READ | PROT_WRITE, MAP_SHARED, mapping->fd, 0);
  if (p == MAP_FAILED) return nullptr;
  std::lock_guard<std::mutex> lk(g_views_mutex);
  views()[p] = mapping->size;
  return p;
}

bool unmap_view(void* view) {
  std::size_t size;
  {
    std::lock_guard<std::mutex> lk(g_views_mutex);
    auto it = views().find(view);
    if (it == views().end()) {
      errno = EINVAL;
      return false;
    }
    size = it->second;
    views().erase(it);
  }
  return munmap(view, size) == 0;
}

bool close_file_mapping(FileMappingHandle mapping) {
  if (!mapping) {
    errno = EINVAL;
    return false;
  }
  {
    std::lock_guard<std::mutex> lk(g_open_mutex);
    open_mappings().erase(mapping);
  }
  {
    objects::NamespaceLock ns(mapping->path);
    // The last holder removes the name; without the namespace lock the file
    // stays and is taken as stale by the next opener.
    if (ns.ok() && !objects::others_hold(mapping->fd)) unlink(mapping->path.c_str());
    ::close(mapping->fd);
  }
  delete mapping;
  return true;
}

}  // namespace plat
