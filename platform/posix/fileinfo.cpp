// POSIX file facts: lstat and realpath.
#include "platform/fileinfo.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace plat {

// Answers questions about paths; a link is not a plain file, since lstat does not follow it.
bool is_plain_file(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string canonical_path(const std::string& path) {
  char* p = realpath(path.c_str(), nullptr);
  if (!p) return "";
  std::string out = p;
  free(p);
  return out;
}

// Compares text only: "/a/bc" is not inside "/a/b", as 'c' follows the prefix, nor is a folder
// inside itself.
bool path_is_inside(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.size() <= dir.size()) return false;
  if (path.compare(0, dir.size(), dir) != 0) return false;
  return dir.back() == '/' || path[dir.size()] == '/';
}

}  // namespace plat
