// The system's last error.
#pragma once

#include <string>

namespace plat {

// The last error code set by a failed platform call (errno on POSIX,
// GetLastError() on Windows).
int last_error();

// Sets the last error code (so that a caller can report a failure of its own
// through the same channel).
void set_last_error(int code);

// The system's text for an error code, without a trailing newline
// (for example "No such file or directory").
std::string error_text(int code);

// error_text(last_error()).
std::string last_error_text();

}  // namespace plat
