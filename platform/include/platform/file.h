// Opening, creating and deleting files. Opened files are standard C streams,
// so reading, writing, rewinding and closing use <cstdio>.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

enum class OpenMode {
  ReadText,         // "r"
  ReadBinary,       // "rb"
  WriteText,        // "w"  (created or truncated)
  WriteBinary,      // "wb"
  AppendText,       // "a"
  AppendBinary,     // "ab"
  UpdateText,       // "r+" (existing file, read and write)
  UpdateBinary,     // "r+b"
  CreateUpdateText, // "w+" (created or truncated, read and write)
  CreateUpdateBinary// "w+b"
};

// Opens `name` in `mode`; nullptr on failure (last_error() tells why).
std::FILE* open_file(const std::string& name, OpenMode mode);

// Like open_file with a creating mode, but refuses to follow a symbolic link
// planted under `name` (fails with the system's "too many levels of symbolic
// links" error) or to reuse a file owned by another user (fails with
// "permission denied"), and creates a new file readable and writable by the
// owner only. For files at fixed names in shared directories.
std::FILE* create_file_nofollow(const std::string& name, OpenMode mode);

// Deletes a file; true on success.
bool delete_file(const std::string& name);

// Renames a file, replacing the target; true on success.
bool rename_file(const std::string& from, const std::string& to);

// Size of an existing file in bytes, or -1.
long long file_size(const std::string& name);

}  // namespace plat
