// The file table: lookup by name, numbering in order of creation.
#include "file_table.h"

#include <platform/paths.h>

namespace skern1 {

FileEntry* FileTable::find(std::string_view name) {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : &entries_[static_cast<std::size_t>(it->second)];
}

FileEntry& FileTable::enter(std::string_view name) {
  if (FileEntry* f = find(name)) return *f;
  // Growing a deque at its end leaves references to existing elements valid, so entries handed out
  // earlier survive this.
  FileEntry& f = entries_.emplace_back();
  // The number doubles as the index into entries_, which find() and at() rely on; entries must not
  // be removed or reordered.
  f.number = static_cast<int>(entries_.size() - 1);
  f.name = std::string(name);
  index_.emplace(f.name, f.number);
  return f;
}

FileEntry* FileTable::at(int number) {
  if (number < 0 || static_cast<std::size_t>(number) >= entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(number)];
}

std::string FileTable::printed_name(const FileEntry& f, bool full_names) {
  // A file without a path yet falls through to the directory and name.
  if ((full_names || f.found_in_directory) && !f.path.empty()) return f.path;
  if (f.directory.empty()) return f.name;
  return plat::with_trailing_separator(f.directory) + f.name;
}

}  // namespace skern1
