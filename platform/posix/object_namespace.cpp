// POSIX per-user object namespace: a directory only the user can use.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/object_namespace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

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

std::mutex g_refusal_mutex;
std::string* g_refusal = new std::string;  // outlives every thread

// Why `dir` was refused, from usable_directory's errno.
std::string refusal_text(const std::string& dir, int error) {
  struct stat st;
  switch (error) {
    case ELOOP: return dir + " is a symbolic link";
    case ENOTDIR: return dir + " is not a folder";
    case EACCES:
      if (lstat(dir.c_str(), &st) == 0 && st.st_uid != geteuid())
        return dir + " belongs to another user";
      if (lstat(dir.c_str(), &st) == 0) return dir + " is open to other users";
      return dir + " cannot be used: " + std::strerror(error);
    default: return dir + " cannot be used: " + std::strerror(error);
  }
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
  if (!usable_directory(dir)) {
    int error = errno;
    std::string why = refusal_text(dir, error);
    {
      std::lock_guard<std::mutex> lk(g_refusal_mutex);
      *g_refusal = why;
    }
    errno = error;
    return "";
  }
  std::lock_guard<std::mutex> lk(cache_mutex);
  *cached_key = key;
  *cached_dir = dir;
  return dir;
}

std::string object_namespace_refusal() {
  if (!object_namespace_dir().empty()) return "";
  std::lock_guard<std::mutex> lk(g_refusal_mutex);
  return *g_refusal;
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

namespace {

// How long an opener waits for a holder that is removing the object's name
// (a moment, unless that holder was stopped or descheduled meanwhile), and
// how often it looks before it starts to sleep between looks.
constexpr std::int64_t kAcquireWaitNs = 5'000'000'000;
constexpr int kAcquireSpins = 100;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Lets a holder that is removing a name finish: a yield at first, then a
// millisecond's sleep. False once the wait is over.
bool wait_a_little(int tries, std::int64_t start) {
  if (tries < kAcquireSpins) {
    sched_yield();
    return true;
  }
  if (now_ns() - start > kAcquireWaitNs) return false;
  timespec ms{0, 1'000'000};
  nanosleep(&ms, nullptr);
  return true;
}

bool set_lock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kRefByte);
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool take_reference(int fd) { return set_lock(fd, F_RDLCK); }
bool take_sole_reference(int fd) { return set_lock(fd, F_WRLCK); }
void drop_reference(int fd) { set_lock(fd, F_UNLCK); }

// True while `path` still names the file whose status is `a`.
bool still_named(const struct stat& a, const std::string& path) {
  struct stat b;
  return stat(path.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

bool still_named(int fd, const std::string& path) {
  struct stat a;
  return fstat(fd, &a) == 0 && still_named(a, path);
}

// Removes the name of a file this process alone holds (its reference made
// exclusive): no one can take a reference meanwhile, so no one can be
// handed the name that is going away.
void unlink_if_named(int fd, const std::string& path) {
  if (still_named(fd, path)) unlink(path.c_str());
}

bool ours(int fd, struct stat* st) {
  if (fstat(fd, st) != 0) return false;
  static const uid_t me = geteuid();
  if (!S_ISREG(st->st_mode) || st->st_uid != me) {
    errno = EACCES;
    return false;
  }
  return true;
}

// Makes the object under a private name, fills it and links it to `path`;
// the fd (holding its reference), -1 with errno EEXIST when another process
// linked one first, or -1 on failure.
int create_linked(const std::string& path, const std::function<bool(int)>& init) {
  static std::atomic<unsigned> counter{0};
  std::size_t slash = path.rfind('/');
  static const pid_t pid = getpid();
  std::string tmp = path.substr(0, slash + 1) + ".t" + std::to_string(pid) + "-" +
                    std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!take_reference(fd) || !init(fd)) {
    int e = errno;
    unlink(tmp.c_str());
    ::close(fd);
    errno = e ? e : EIO;
    return -1;
  }
  int r = link(tmp.c_str(), path.c_str());
  int e = errno;
  unlink(tmp.c_str());
  if (r != 0) {
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

}  // namespace

int acquire_object(const std::string& path, const std::function<bool(int)>& init, bool* created,
                   std::uint64_t* size) {
  if (created) *created = false;
  if (path.empty()) return -1;
  const std::int64_t start = now_ns();
  for (int tries = 0;; ++tries) {
    if (tries > 0 && !wait_a_little(tries, start)) break;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT || !init) return -1;
      fd = create_linked(path, init);
      if (fd >= 0) {
        if (created) *created = true;
        return fd;
      }
      // Another creator won (open its file), or a sweep took the private
      // file of a creator that had no reference on it yet: look again.
      if (errno == EEXIST || errno == ENOENT) continue;
      return -1;
    }
    struct stat st;
    if (!ours(fd, &st)) {
      ::close(fd);
      return -1;
    }
    // A holder is removing the name (its reference is exclusive): look
    // again.
    if (!take_reference(fd)) {
      ::close(fd);
      continue;
    }
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    // Held by others, the file is live; one that is only opened may even be
    // one whose name went to another file a moment ago (it is then read as
    // it was). One that is created from must still bear the name.
    if (others_hold(fd) && (!init || still_named(st, path))) return fd;
    if (!still_named(st, path)) {
      ::close(fd);
      continue;
    }
    // No one else holds it: left by a process that ended. Made exclusive,
    // the reference lets this process remove it; when that fails someone
    // took a reference meanwhile and the object is live after all.
    if (!take_sole_reference(fd)) return fd;
    unlink(path.c_str());  // still named: no one could remove it meanwhile
    ::close(fd);
    if (!init) {
      errno = ENOENT;
      return -1;
    }
  }
  errno = EAGAIN;
  return -1;
}

void release_object(int fd, const std::string& path) {
  if (fd < 0) return;
  // Without its own reference the process asks for the only one: holders
  // that let go at the same moment cannot all see each other, so the last
  // of them to ask finds the file free and removes the name.
  drop_reference(fd);
  if (take_sole_reference(fd)) unlink_if_named(fd, path);
  ::close(fd);
}

bool make_sole_reference(int fd) { return take_sole_reference(fd); }
bool make_shared_reference(int fd) { return take_reference(fd); }

bool others_hold(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kRefByte);
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // be safe: assume held
  return fl.l_type != F_UNLCK;
}

constexpr time_t kPrivateFileAge = 60;  // s

void sweep_stale_objects() {
  static std::mutex sweep_mutex;
  static std::set<std::string>* swept = new std::set<std::string>;
  std::string dir = dir_with_slash();
  if (dir.empty()) return;
  {
    std::lock_guard<std::mutex> lk(sweep_mutex);
    if (!swept->insert(dir).second) return;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == ".messages" || n == ".hwnd") continue;
    std::string path = dir + n;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;  // not a file of ours (a socket, a folder)
    struct stat st;
    // A private file of a creator is held from just after it was made: one
    // younger than a minute may be that moment's.
    const bool fresh_private = n.rfind(".t", 0) == 0 && fstat(fd, &st) == 0 &&
                               st.st_mtime + kPrivateFileAge > time(nullptr);
    if (!fresh_private && ours(fd, &st) && take_sole_reference(fd) && still_named(st, path))
      unlink(path.c_str());
    ::close(fd);
  }
  closedir(d);
}

}  // namespace objects
}  // namespace plat
