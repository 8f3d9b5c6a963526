// Win32 directory search by wildcard: FindFirstFile and FindNextFile.
#include "platform/dir.h"

#include "../common/wildcard.h"

#include <windows.h>

#include <algorithm>

namespace plat {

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
    if (!detail::wildcard_match(leaf, name, true)) continue;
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
