// POSIX libraries: dlopen and dlsym.
#include "platform/dynlib.h"

#include <dlfcn.h>

namespace plat {

// Loads libraries and finds their symbols, keeping the last failure's text per thread for
// library_error. Success does not clear that text, so read it only after a call that failed.
static thread_local std::string g_library_error;

LibraryHandle load_library(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    g_library_error = e ? e : "cannot load library";
  }
  return h;
}

void* find_symbol(LibraryHandle lib, const char* name) {
  if (!lib) return nullptr;
  // Drops any older pending error, so the text read below belongs to this lookup.
  dlerror();
  void* p = dlsym(lib, name);
  if (!p) {
    const char* e = dlerror();
    g_library_error = e ? e : "symbol not found";
  }
  return p;
}

bool free_library(LibraryHandle lib) {
  if (!lib) return false;
  if (dlclose(lib) != 0) {
    const char* e = dlerror();
    g_library_error = e ? e : "cannot unload library";
    return false;
  }
  return true;
}

std::string library_error() { return g_library_error; }

std::string library_file_name(const std::string& base) { return "lib" + base + ".so"; }

}  // namespace plat
