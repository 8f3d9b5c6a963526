// POSIX: the owner's execute bit, the other bits left as they are.
#include "platform/execperm.h"

#include <sys/stat.h>

namespace plat {

bool mark_executable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return chmod(path.c_str(), (st.st_mode & 07777) | S_IXUSR) == 0;
}

}  // namespace plat
