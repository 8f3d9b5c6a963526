// Win32 libraries: LoadLibraryA and GetProcAddress.
#include "platform/dynlib.h"

#include <windows.h>

#include "platform/error.h"

namespace plat {

static thread_local std::string g_library_error;

LibraryHandle load_library(const std::string& path) {
  // No "cannot find library" dialog box for a missing library.
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE h = LoadLibraryA(path.c_str());
  DWORD err = GetLastError();
  SetErrorMode(old_mode);
  if (!h) {
    g_library_error = path + ": " + error_text(static_cast<int>(err));
    SetLastError(err);
  }
  return reinterpret_cast<LibraryHandle>(h);
}

void* find_symbol(LibraryHandle lib, const char* name) {
  if (!lib) return nullptr;
  FARPROC p = GetProcAddress(reinterpret_cast<HMODULE>(lib), name);
  if (!p) g_library_error = std::string(name) + ": " + last_error_text();
  return reinterpret_cast<void*>(reinterpret_cast<INT_PTR>(p));
}

bool free_library(LibraryHandle lib) {
  return lib && FreeLibrary(reinterpret_cast<HMODULE>(lib)) != 0;
}

std::string library_error() { return g_library_error; }

std::string library_file_name(const std::string& base) { return base + ".dll"; }

}  // namespace plat
