// Win32 directory search by wildcard: FindFirstFile and FindNextFile.
#include "platform/dir.h"

#include <windows.h>

#include <algorithm>

namespace plat {

bool has_wildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

static char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// '*' matches any run, '?' any one character, letters without regard to case.
// Iterative with one backtrack point, so no pattern can make it slow.
static bool wildcard_match(const std::string& pat, const std::string& s) {
  size_t p = 0, i = 0, star = std::string::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && (pat[p] == '?' || fold(pat[p]) == fold(s[i]))) {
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
  size_t end = pattern.find_last_of("\\/:");
  std::string leaf = end == std::string::npos ? pattern : pattern.substr(end + 1);
  if (leaf.empty()) return out;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    // The system also matches the short 8.3 alias ("*.htm" finds "a.html");
    // only the long name counts.
    if (!wildcard_match(leaf, name)) continue;
    DirEntry entry;
    entry.name = name;
    entry.is_directory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.push_back(std::move(entry));
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace plat
