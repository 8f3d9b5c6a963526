// Win32 confined folders: every component is opened by itself with
// FILE_FLAG_OPEN_REPARSE_POINT and checked to be a plain folder (or, last,
// a plain file), and the folders' handles are held without delete sharing
// while the operation runs, so none can be renamed or replaced by a link
// half-way.
#include "platform/confined_dir.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string_view>
#include <vector>

#include "wide.h"

namespace plat {

struct ConfinedDir::Impl {
  std::wstring root;  // ends without a separator
  HANDLE root_handle = INVALID_HANDLE_VALUE;
};

namespace {

using win32::widen;

// The components of a relative path; empty when one is empty, "." or ".."
// or holds a character that would name something else on Windows.
std::vector<std::wstring> components(std::string_view relative) {
  std::vector<std::wstring> out;
  while (true) {
    std::size_t end = relative.find('/');
    std::string_view part = relative.substr(0, end);
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of("\\:") != std::string_view::npos)
      return {};
    out.push_back(widen(std::string(part)));
    if (end == std::string_view::npos) return out;
    relative.remove_prefix(end + 1);
  }
}

// Opens the object at `path` itself (a reparse point is not followed) and
// checks that it is a plain folder; INVALID_HANDLE_VALUE otherwise.
HANDLE open_plain_folder(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(h);
    SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// The folders of one operation, held open until it ends.
struct HeldFolders {
  std::vector<HANDLE> handles;
  ~HeldFolders() {
    for (HANDLE h : handles) CloseHandle(h);
  }
};

// Walks the first `count` components from the root, creating missing
// folders when `create`; the full path reached, or "" when a component is
// missing, not a folder or a reparse point.
std::wstring walk(const ConfinedDir::Impl& d, const std::vector<std::wstring>& parts,
                  std::size_t count, bool create, HeldFolders& held) {
  std::wstring path = d.root;
  for (std::size_t i = 0; i < count; ++i) {
    path += L'\\';
    path += parts[i];
    HANDLE h = open_plain_folder(path);
    if (h == INVALID_HANDLE_VALUE && create && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS))
      h = open_plain_folder(path);
    if (h == INVALID_HANDLE_VALUE) return L"";
    held.handles.push_back(h);
  }
  return path;
}

// The full path of `relative`, its parent folders walked and held.
std::wstring checked_path(const ConfinedDir::Impl& d, const std::string& relative, HeldFolders& held) {
  std::vector<std::wstring> parts = components(relative);
  if (parts.empty()) return L"";
  std::wstring parent = walk(d, parts, parts.size() - 1, false, held);
  return parent.empty() ? parent : parent + L'\\' + parts.back();
}

// A stream over `h` when it is a plain file (not a reparse point, folder or
// device); closes it otherwise.
std::FILE* plain_file_stream(HANDLE h, bool truncate, int crt_flags, const char* mode) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      GetFileType(h) != FILE_TYPE_DISK || (truncate && !SetEndOfFile(h))) {
    CloseHandle(h);
    SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), crt_flags);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, mode);
  if (!f) _close(fd);
  return f;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The plain file at `relative`, opened for reading or created (or emptied)
// for writing, the reparse point itself opened and refused, never its target.
std::FILE* open_plain_file(const ConfinedDir::Impl& d, const std::string& relative, bool write) {
  HeldFolders held;
  std::wstring path = checked_path(d, relative, held);
  if (path.empty()) return nullptr;
  HANDLE h = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, kShareAll, nullptr,
                         write ? OPEN_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return write ? plain_file_stream(h, true, _O_WRONLY | _O_BINARY, "wb")
               : plain_file_stream(h, false, _O_RDONLY | _O_BINARY, "rb");
}

}  // namespace

ConfinedDir::ConfinedDir(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ConfinedDir::~ConfinedDir() {
  if (impl_ && impl_->root_handle != INVALID_HANDLE_VALUE) CloseHandle(impl_->root_handle);
}

std::unique_ptr<ConfinedDir> ConfinedDir::open(const std::string& root) {
  auto impl = std::make_unique<Impl>();
  impl->root = widen(root);
  while (impl->root.size() > 1 && (impl->root.back() == L'\\' || impl->root.back() == L'/'))
    impl->root.pop_back();
  // The root may be reached through links; it is held so that it stays the
  // folder it was.
  impl->root_handle = CreateFileW(impl->root.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (impl->root_handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<ConfinedDir>(new ConfinedDir(std::move(impl)));
}

bool ConfinedDir::make_dirs(const std::string& relative) {
  std::vector<std::wstring> parts = components(relative);
  HeldFolders held;
  return !parts.empty() && !walk(*impl_, parts, parts.size(), true, held).empty();
}

std::FILE* ConfinedDir::open_read(const std::string& relative) {
  return open_plain_file(*impl_, relative, false);
}

std::FILE* ConfinedDir::create_write(const std::string& relative, bool) {
  // Being a program is a matter of the file's name on Windows.
  return open_plain_file(*impl_, relative, true);
}

bool ConfinedDir::rename(const std::string& from, const std::string& to) {
  HeldFolders held;
  std::wstring a = checked_path(*impl_, from, held);
  std::wstring b = a.empty() ? a : checked_path(*impl_, to, held);
  return !b.empty() && MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ConfinedDir::remove(const std::string& relative) {
  HeldFolders held;
  std::wstring path = checked_path(*impl_, relative, held);
  if (path.empty()) return false;
  // A reparse point under the name is removed itself, never its target.
  return DeleteFileW(path.c_str()) != 0;
}

}  // namespace plat
