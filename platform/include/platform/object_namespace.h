// The per-user namespace of named kernel objects (file mappings, mutexes,
// registered messages, window endpoints), as Windows session objects are.
#pragma once

#include <string>

namespace plat {

// The directory that holds this user's named objects. It is taken from
// TT_OBJECT_DIR when set (tests give each run a namespace of its own), else
// $XDG_RUNTIME_DIR/talmond-objects, else /dev/shm/talmond-objects-<uid> (or
// /tmp/talmond-objects-<uid> without /dev/shm). It is
// created with mode 0700 when missing and refused ("" and last_error() set)
// when it is a symbolic link, not a directory, not owned by the user or open
// to group or others. On Windows the namespace is the session's and this
// answers "".
std::string object_namespace_dir();

// Why the namespace directory cannot be used ("<dir> belongs to another
// user", "... is a symbolic link", ...), or "" when it can (and on Windows).
std::string object_namespace_refusal();

// The file name an object name takes inside the namespace: the name itself,
// with every byte a file name cannot hold (and a leading '.', which marks the
// namespace's own files) written as %XX.
std::string object_file_name(const std::string& name);

}  // namespace plat
