// POSIX directory search by wildcard.
#include "platform/dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace plat {

bool has_wildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// '*' matches any run, '?' any one character; everything else is literal.
// Iterative with one backtrack point, so no pattern can make it slow.
static bool wildcard_match(const std::string& pat, const std::string& s) {
  size_t p = 0, i = 0, star = std::string::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == s[i])) {
      ++p;
      ++i;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = i;
    } else if (star != std::string::npos) {
      p = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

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
    if (!wildcard_match(leaf, name)) continue;
    struct stat st;
    DirEntry entry;
    entry.name = name;
    entry.is_directory = stat((prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace plat
