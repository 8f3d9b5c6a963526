// Win32: a file is a program by its name, so marking one changes nothing;
// the mark succeeds for an existing file.
#include "platform/execperm.h"

#include <windows.h>

namespace plat {

bool mark_executable(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace plat
