// Win32 first-use binding: LoadLibraryW from the current folder and
// GetProcAddress. (A build that links the libraries with the linker's
// delay-loading does not call this; the failure then is the loader's.)
#include "platform/delayload.h"

#include <windows.h>

#include <cstdio>
#include <map>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "wide.h"

namespace plat {

namespace {
SRWLOCK g_lock = SRWLOCK_INIT;  // std::mutex is not in every MinGW threading model
struct Guard {
  Guard() { AcquireSRWLockExclusive(&g_lock); }
  ~Guard() { ReleaseSRWLockExclusive(&g_lock); }
};
std::map<std::string, HMODULE>& loaded() {
  static std::map<std::string, HMODULE> m;
  return m;
}
}  // namespace

std::string delay_load_path(const std::string& base) {
  return with_trailing_separator(current_directory()) + library_file_name(base);
}

void* bind_on_first_use(const std::string& base, const char* function) {
  Guard guard;
  HMODULE& lib = loaded()[base];
  if (!lib) {
    lib = LoadLibraryExW(win32::widen(delay_load_path(base)).c_str(), nullptr,
                         LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) {
      std::fprintf(stderr, "delay-load failure: cannot load library '%s' from '%s': error %lu\n",
                   library_file_name(base).c_str(), current_directory().c_str(), GetLastError());
      std::fflush(stderr);
      ExitProcess(kDelayLoadNoLibrary);
    }
  }
  FARPROC p = GetProcAddress(lib, function);
  if (!p) {
    std::fprintf(stderr, "delay-load failure: function '%s' not found in library '%s'\n", function,
                 library_file_name(base).c_str());
    std::fflush(stderr);
    ExitProcess(kDelayLoadNoFunction);
  }
  return reinterpret_cast<void*>(p);
}

}  // namespace plat
