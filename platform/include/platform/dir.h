// Directory search by wildcard.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct DirEntry {
  std::string name;  // the name alone, without directory
  bool is_directory = false;
};

// Lists the entries of the directory part of `pattern` whose names match its
// last component, where '*' matches any run of characters and '?' any one
// character ("." and ".." are never listed). Matching follows the platform's
// file system: case-sensitive on POSIX, case-insensitive on Windows. Entries
// come sorted by name so results do not depend on directory order.
std::vector<DirEntry> find_files(const std::string& pattern);

// True when `name` contains a wildcard character.
bool has_wildcard(const std::string& name);

}  // namespace plat
