// Facts about a file before a program trusts it.
#pragma once

#include <string>

namespace plat {

// True when `path` itself is a regular file: not a symbolic link (the last
// component is not followed), not a folder, device or pipe.
bool is_plain_file(const std::string& path);

// The absolute path with every symbolic link, "." and ".." resolved, or ""
// when the path does not exist.
std::string canonical_path(const std::string& path);

// True when `path` (canonical) lies strictly inside the folder `dir`
// (canonical), on this platform's case rules.
bool path_is_inside(const std::string& path, const std::string& dir);

}  // namespace plat
