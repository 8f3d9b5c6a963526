// Internal to the POSIX platform layer: the files that stand for named
// kernel objects in the per-user namespace.
//
// Every object is a file in the namespace directory. A process that holds a
// handle keeps a shared OFD lock on a byte far beyond any data (kRefByte), so
// "does another process hold this object?" is a lock test and a crashed
// holder lets go by itself. Creating, opening and removing objects happen
// under an exclusive lock on the namespace's ".lock" file, so the test and
// the removal of the last holder's file are one step. Mutexes lock kLockByte.
#pragma once

#include <cstdint>
#include <string>

namespace plat::objects {

constexpr std::int64_t kRefByte = std::int64_t(1) << 40;
constexpr std::int64_t kLockByte = kRefByte + 1;

// The namespace directory's path with a trailing '/', or "" (errno set)
// when it cannot be used.
std::string dir_with_slash();

// The path of object `name` (kind prefix included by the caller when the
// object is an internal one), or "" when the namespace is unusable.
std::string object_path(const std::string& name);

// Holds the namespace lock for its lifetime. ok() is false when the
// namespace is unusable.
class NamespaceLock {
 public:
  NamespaceLock();
  // The lock of the namespace that holds the object file `object_path`
  // (which may not be the current one); never creates anything.
  explicit NamespaceLock(const std::string& object_path);
  ~NamespaceLock();
  NamespaceLock(const NamespaceLock&) = delete;
  NamespaceLock& operator=(const NamespaceLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens (creating with mode 0600 when `create`) the object file at `path`
// without following links; -1 on failure. `created` tells whether the file
// was made by this call.
int open_object_file(const std::string& path, bool create, bool* created);

// Takes (shared) or drops the reference lock of this open file description.
bool take_reference(int fd);

// True when some other open file description (another process, or another
// open in this one) holds a reference on the file.
bool others_hold(int fd);

// Byte-range locks on one byte, OFD style (owned by the open file
// description, shared between 32-bit and 64-bit processes).
bool lock_byte(int fd, std::int64_t at, bool exclusive, bool wait);
bool unlock_byte(int fd, std::int64_t at);
// True when another open file description holds a lock on `at` that would
// conflict with an exclusive one.
bool byte_locked_by_others(int fd, std::int64_t at);

}  // namespace plat::objects
