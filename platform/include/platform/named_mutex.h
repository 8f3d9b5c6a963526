// Named mutexes shared between processes of either bitness. A mutex is
// re-entrant for the thread that owns it, as Windows mutexes are, and is
// freed when its owner ends.
#pragma once

#include <string>

namespace plat {

struct NamedMutexObject;
// A process-local mutex handle (a HANDLE from CreateMutexA on Windows).
using NamedMutexHandle = NamedMutexObject*;

// Creates the mutex `name`, not owned, or opens it when it exists;
// `already_existed` (may be null) tells which. nullptr on failure.
NamedMutexHandle create_named_mutex(const std::string& name, bool* already_existed = nullptr);

// Waits without time limit until this thread owns the mutex; a thread that
// already owns it takes it once more. False on a bad handle.
bool lock_named_mutex(NamedMutexHandle mutex);

// Waits at most `timeout_ms` to own the mutex; false when the time ran out
// (an owner that is stopped or slow) or on a bad handle.
bool lock_named_mutex_timeout(NamedMutexHandle mutex, unsigned timeout_ms);

// Takes the mutex only when that needs no waiting (a level more for the
// thread that owns it); false when another thread owns it.
bool try_lock_named_mutex(NamedMutexHandle mutex);

// Releases one level of ownership; false when this thread does not own it.
bool unlock_named_mutex(NamedMutexHandle mutex);

// Closes the handle. Callers release what they own first: on POSIX closing
// the process's last handle also lets go of a mutex still owned, on Windows
// the ownership stays with the thread until it ends.
bool close_named_mutex(NamedMutexHandle mutex);

}  // namespace plat
