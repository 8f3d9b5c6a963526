// POSIX directory search by wildcard.
#include "platform/dir.h"

#include "../common/wildcard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace plat {

std::vector<DirEntry> find_files(const std::string& pattern) {
  std::vector<DirEntry> out;
  size_t slash = pattern.find_last_of('/');
  std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  std::string leaf = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return out;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!detail::wildcard_match(leaf, name, false)) continue;
    struct stat st;
    DirEntry entry;
    entry.name = name;
    // stat follows links, so a link to a folder counts as one; a dangling link is listed as a
    // non-folder.
    entry.is_directory = stat((prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace plat
