// Path and program-name conventions of the platform the programs run on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The separator between directories and names: '/' on POSIX, '\\' on Windows.
char path_separator();

// The separator of PATH-like lists: ':' on POSIX, ';' on Windows.
char list_separator();

// True for a character that ends a directory part on this platform
// ('/' on POSIX; '\\', '/' and ':' on Windows).
bool is_directory_end(char c);

// A file name given by a user, normalised to this platform's separator
// (on POSIX every '\\' becomes '/').
std::string normalize_path(std::string_view name);

// `dir` with the platform's separator appended unless it already ends in one
// (or, on Windows, in ':'). An empty `dir` stays empty.
std::string with_trailing_separator(std::string_view dir);

// The file name of a program of the product: `base` on POSIX, `base.exe` on
// Windows.
std::string program_file_name(std::string_view base);

// The directory part of a path, with its trailing separator ("" if none).
std::string directory_part(std::string_view path);

// Splits a PATH-like list at the platform's list separator; empty pieces are
// dropped.
std::vector<std::string> split_path_list(std::string_view list);

// The full path of the running program, or "" when the system cannot tell.
std::string self_path();

// The current directory ("" on failure) and changing it.
std::string current_directory();
bool set_current_directory(const std::string& dir);

// True when `path` names an existing regular file (or any existing object
// for `path_exists`), or a directory.
bool file_exists(const std::string& path);
bool path_exists(const std::string& path);
bool is_directory(const std::string& path);

// Creates one directory level (mode 0700 on POSIX); true if it exists after.
bool make_directory(const std::string& path);

// Looks for `name` first as given (relative to the current directory), then
// in each directory of the PATH environment variable, then in the directory
// of the running program. Returns the name as found ("" when not found).
// A name with a directory part is only tried as given.
std::string find_on_search_path(const std::string& name);

}  // namespace plat
