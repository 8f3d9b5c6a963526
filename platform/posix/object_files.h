// Internal to the POSIX platform layer: the files that stand for named
// kernel objects in the per-user namespace.
//
// Every object is a file in the namespace directory. A process that holds a
// handle keeps a shared OFD lock on a byte far beyond any data (kRefByte), so
// "does another process hold this object?" is a lock test and a crashed
// holder lets go by itself. No lock of the whole namespace is ever taken:
// a new object is made under a private name and linked to its name (the
// kernel refuses a second link, so one creator wins), and only a holder that
// can turn its reference into an exclusive one (no one else holds the file)
// removes the name, which no opener can then take a reference on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat::objects {

constexpr std::int64_t kRefByte = std::int64_t(1) << 40;

// The namespace directory's path with a trailing '/', or "" (errno set)
// when it cannot be used.
std::string dir_with_slash();

// The path of object `name` (kind prefix included by the caller when the
// object is an internal one), or "" when the namespace is unusable.
std::string object_path(const std::string& name);

// Opens the object file at `path` and takes this process's reference on it;
// -1 (errno set) on failure. A file that no other process holds is stale
// (left by a process that ended) and is removed first. When the file is
// missing (or was stale) and `init` is given, a new one is made: `init(fd)`
// sizes and fills it before it appears under the name; `*created` tells
// whether this call made it. Without `init` a missing file is ENOENT.
// `*size` (when given) receives the size of a file that was opened.
int acquire_object(const std::string& path, const std::function<bool(int)>& init, bool* created,
                   std::uint64_t* size = nullptr);

// Drops the reference of `fd` (from acquire_object) and closes it; the last
// holder removes the name.
void release_object(int fd, const std::string& path);

// Turns this process's reference on `fd` into the only one (false when
// another holds the file), or back into a shared one.
bool make_sole_reference(int fd);
bool make_shared_reference(int fd);

// True when some other open file description (another process, or another
// open in this one) holds a reference on the file.
bool others_hold(int fd);

// Removes every object file of the namespace that no process holds (left by
// processes that were killed), at most once per process and namespace.
void sweep_stale_objects();

}  // namespace plat::objects
