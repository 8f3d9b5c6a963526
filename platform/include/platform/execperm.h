// Marking a downloaded file as a program that may be started.
#pragma once

#include <string>

namespace plat {

// Lets the owner start the file at `path` as a program (adds the owner's
// execute permission on POSIX; on Windows being a program is a matter of
// the file's name, so nothing changes). True on success.
bool mark_executable(const std::string& path);

}  // namespace plat
