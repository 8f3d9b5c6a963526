// Named shared memory: page-file-backed file mappings that other processes,
// of either bitness, open by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct FileMappingObject;
// A process-local mapping handle (a HANDLE from CreateFileMappingA on
// Windows); nullptr is no handle.
using FileMappingHandle = FileMappingObject*;

enum class MappingStatus {
  Created,        // a new mapping, zero-filled
  AlreadyExists,  // ERROR_ALREADY_EXISTS: the existing mapping was opened
  Failed          // no handle; last_error() tells why
};

// Creates the mapping `name` of `size` bytes (size > 0), or opens it when it
// already exists; an existing mapping keeps its own size. A mapping lives as
// long as some process holds a handle to it. Handles of one process to one
// name share what the system keeps for it, and so do their views.
FileMappingHandle create_file_mapping(const std::string& name, std::uint32_t size,
                                      MappingStatus* status);

// Opens an existing mapping by name; nullptr when there is none.
FileMappingHandle open_file_mapping(const std::string& name);

// The size of the mapping in bytes: at least the size it was made with (a
// platform may round it up to whole pages); every byte of it can be used
// through a view.
std::uint32_t file_mapping_size(FileMappingHandle mapping);

// Maps a writable view of the whole mapping; nullptr on failure.
void* map_view(FileMappingHandle mapping);

// Unmaps a view returned by map_view; false when `view` is not one.
bool unmap_view(void* view);

// Copies up to `size` bytes from `offset` of the mapping into `out` and
// answers how many it could: fewer when the mapping is shorter than it was
// (on POSIX a peer can shrink the file under a view, where reading the view
// itself would fault). Used to take in what a peer wrote.
std::uint32_t read_file_mapping(FileMappingHandle mapping, std::uint32_t offset, void* out,
                                std::uint32_t size);

// Closes the handle; the mapping goes away with the last handle of any
// process. False for a null handle.
bool close_file_mapping(FileMappingHandle mapping);

// Copies between a view and this process's memory, safe against a view that
// a peer cut short: on POSIX a view of a file another process shrank faults
// past the new end, and these answer false instead (the bytes are then not
// known). No system call: the fault is caught where it happens. Used for the
// blocks that peers share with this process and may damage.
bool read_view(const void* from, void* to, std::size_t size);
bool write_view(void* to, const void* from, std::size_t size);

}  // namespace plat
