// POSIX first-use binding: dlopen from the current folder, dlsym by name.
#include "platform/delayload.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/dynlib.h"
#include "platform/paths.h"

namespace plat {

namespace {
// Ends the process at once, as an unhandled loader failure does: no exit
// handlers or destructors run in the middle of whatever call failed.
[[noreturn]] void fail(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

std::mutex g_mutex;
std::map<std::string, LibraryHandle>& loaded() {
  static std::map<std::string, LibraryHandle> m;  // base name -> handle, never unloaded
  return m;
}
}  // namespace

std::string delay_load_path(const std::string& base) {
  return with_trailing_separator(current_directory()) + library_file_name(base);
}

void* bind_on_first_use(const std::string& base, const char* function) {
  std::lock_guard<std::mutex> lock(g_mutex);
  LibraryHandle& lib = loaded()[base];
  if (!lib) {
    std::string path = delay_load_path(base);
    lib = load_library(path);
    if (!lib) {
      std::fprintf(stderr, "delay-load failure: cannot load library '%s' from '%s': %s\n",
                   library_file_name(base).c_str(), current_directory().c_str(),
                   library_error().c_str());
      fail(kDelayLoadNoLibrary);
    }
  }
  void* p = find_symbol(lib, function);
  if (!p) {
    std::fprintf(stderr, "delay-load failure: function '%s' not found in library '%s'\n",
                 function, library_file_name(base).c_str());
    fail(kDelayLoadNoFunction);
  }
  return p;
}

}  // namespace plat
