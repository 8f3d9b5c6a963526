// Win32 named mutexes: CreateMutexA in the session's namespace. The system's
// mutex is re-entrant already; the handle object counts the levels its owner
// thread holds, so that closing the handle can give them back.
#include "platform/named_mutex.h"

#include <windows.h>

#include <atomic>

#include "object_names.h"

namespace plat {

struct NamedMutexObject {
  HANDLE handle = nullptr;
  std::atomic<DWORD> owner{0};  // thread that holds it through this handle
  long levels = 0;              // touched by the owner thread only
};

NamedMutexHandle create_named_mutex(const std::string& name, bool* already_existed) {
  HANDLE h = CreateMutexA(nullptr, FALSE, win32::session_object_name(name).c_str());
  if (!h) return nullptr;
  if (already_existed) *already_existed = GetLastError() == ERROR_ALREADY_EXISTS;
  auto* m = new NamedMutexObject;
  m->handle = h;
  return m;
}

namespace {

bool take(NamedMutexHandle mutex, DWORD wait_ms) {
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // WAIT_ABANDONED: the previous owner ended while holding it; we own it now.
  DWORD r = WaitForSingleObject(mutex->handle, wait_ms);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return false;
  mutex->owner.store(GetCurrentThreadId());
  ++mutex->levels;
  return true;
}

}  // namespace

bool lock_named_mutex(NamedMutexHandle mutex) { return take(mutex, INFINITE); }

bool lock_named_mutex_timeout(NamedMutexHandle mutex, unsigned timeout_ms) {
  return take(mutex, timeout_ms);
}

bool try_lock_named_mutex(NamedMutexHandle mutex) { return take(mutex, 0); }

bool unlock_named_mutex(NamedMutexHandle mutex) {
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (mutex->owner.load() != GetCurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }
  if (!ReleaseMutex(mutex->handle)) return false;
  if (--mutex->levels == 0) mutex->owner.store(0);
  return true;
}

bool close_named_mutex(NamedMutexHandle mutex) {
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (mutex->owner.load() == GetCurrentThreadId()) {
    while (mutex->levels > 0 && ReleaseMutex(mutex->handle)) --mutex->levels;
  }
  bool ok = CloseHandle(mutex->handle) != 0;
  delete mutex;
  return ok;
}

}  // namespace plat
