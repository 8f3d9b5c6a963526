// POSIX per-user object namespace: a directory only the user can use.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/object_namespace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "object_files.h"

namespace plat {

namespace {

// Checks that `dir` is a real directory of this user closed to others,
// creating it (mode 0700) when missing.
bool usable_directory(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (lstat(dir.c_str(), &st) != 0) return false;
  }
  if (S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    errno = EACCES;
    return false;
  }
  return true;
}

}  // namespace

std::string object_namespace_dir() {
  // The checked directory is remembered for as long as the variables that
  // choose it keep their values: only this user can change what is inside.
  static std::mutex cache_mutex;
  static std::string* cached_key = new std::string;
  static std::string* cached_dir = new std::string;
  const char* v_obj = std::getenv("TT_OBJECT_DIR");
  const char* v_xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string key = std::string(v_obj ? v_obj : "\x01") + '\0' + (v_xdg ? v_xdg : "\x01");
  {
    std::lock_guard<std::mutex> lk(cache_mutex);
    if (!cached_dir->empty() && *cached_key == key) return *cached_dir;
  }
  std::string dir;
  if (const char* v = std::getenv("TT_OBJECT_DIR"); v && *v) {
    dir = v;
  } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && usable_directory(x)) {
    dir = std::string(x) + "/talmond-objects";
  } else {
    // Memory-backed like the system's objects when /dev/shm is there.
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    dir = base + "/talmond-objects-" + std::to_string(static_cast<unsigned long>(geteuid()));
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!usable_directory(dir)) return "";
  std::lock_guard<std::mutex> lk(cache_mutex);
  *cached_key = key;
  *cached_dir = dir;
  return dir;
}

std::string object_file_name(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || (c == '.' && i > 0) || c == ' ' || c == '$';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.empty()) out = "%";  // the empty name still names one object
  return out;
}

namespace objects {

std::string dir_with_slash() {
  std::string d = object_namespace_dir();
  if (d.empty()) return d;
  return d + "/";
}

std::string object_path(const std::string& name) {
  std::string d = dir_with_slash();
  if (d.empty()) return d;
  return d + object_file_name(name);
}

NamespaceLock::NamespaceLock() {
  std::string d = dir_with_slash();
  if (d.empty()) return;
  fd_ = ::open((d + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

NamespaceLock::NamespaceLock(const std::string& object_path) {
  std::size_t slash = object_path.rfind('/');
  if (slash == std::string::npos) return;
  fd_ = ::open((object_path.substr(0, slash + 1) + ".lock").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

NamespaceLock::~NamespaceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the flock
}

int open_object_file(const std::string& path, bool create, bool* created) {
  if (created) *created = false;
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && created) *created = true;
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

static bool set_lock(int fd, std::int64_t at, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(at);
  fl.l_len = 1;
  fl.l_pid = 0;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool lock_byte(int fd, std::int64_t at, bool exclusive, bool wait) {
  return set_lock(fd, at, exclusive ? F_WRLCK : F_RDLCK, wait);
}

bool unlock_byte(int fd, std::int64_t at) { return set_lock(fd, at, F_UNLCK, false); }

bool byte_locked_by_others(int fd, std::int64_t at) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(at);
  fl.l_len = 1;
  fl.l_pid = 0;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // be safe: assume held
  return fl.l_type != F_UNLCK;
}

bool take_reference(int fd) { return lock_byte(fd, kRefByte, false, false); }

bool others_hold(int fd) { return byte_locked_by_others(fd, kRefByte); }

}  // namespace objects
}  // namespace plat
