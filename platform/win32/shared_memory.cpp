// Win32 named shared memory: page-file-backed file mappings
// (CreateFileMappingA on INVALID_HANDLE_VALUE) in the session's namespace,
// with one view per name in each process.
#include "platform/shared_memory.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "object_names.h"

namespace plat {

namespace {

HANDLE to_handle(FileMappingHandle m) { return reinterpret_cast<HANDLE>(m); }
FileMappingHandle to_mapping(HANDLE h) { return reinterpret_cast<FileMappingHandle>(h); }

// The size of a section as the system keeps it (exact on Windows, whole
// pages under some emulations); a view's region size is whole pages.
struct SectionBasicInformation {
  PVOID base;
  ULONG attributes;
  LARGE_INTEGER size;
};
using NtQuerySectionFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

NtQuerySectionFn nt_query_section() {
  static NtQuerySectionFn fn = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    FARPROC p = ntdll ? GetProcAddress(ntdll, "NtQuerySection") : nullptr;
    return reinterpret_cast<NtQuerySectionFn>(reinterpret_cast<INT_PTR>(p));
  }();
  return fn;
}

// The mappings this process holds handles to, by handle, with their names
// and exact sizes (0 when only the system knows it): a second handle to the
// same name reports the size the mapping was made with even where the
// system tells only whole pages.
struct Known {
  std::string name;
  std::uint32_t size;
};
// One view per name and process, shared by every map_view of a handle to
// that name and counted; it stays mapped while the process holds a handle
// to the name, so mapping again and reading cost no system call.
struct View {
  void* address = nullptr;
  int uses = 0;
};
std::mutex g_known_mutex;  // guards the three tables
std::map<HANDLE, Known>& known() {
  static std::map<HANDLE, Known> m;
  return m;
}
std::map<std::string, View>& views() {
  static std::map<std::string, View> m;
  return m;
}
std::map<void*, std::string>& view_names() {
  static std::map<void*, std::string> m;
  return m;
}

bool known_size_of(const std::string& name, std::uint32_t* size) {
  for (const auto& [h, k] : known())
    if (k.name == name && k.size != 0) {
      *size = k.size;
      return true;
    }
  return false;
}

bool name_held(const std::string& name) {
  for (const auto& [h, k] : known())
    if (k.name == name) return true;
  return false;
}

// Unmaps the view of `name` once nothing uses it and no handle to the name
// remains (caller holds g_known_mutex).
void release_idle_view(const std::string& name) {
  auto it = views().find(name);
  if (it == views().end() || it->second.uses > 0 || name_held(name)) return;
  view_names().erase(it->second.address);
  UnmapViewOfFile(it->second.address);
  views().erase(it);
}

// The view of the handle's name when the process has one (caller holds
// g_known_mutex).
void* existing_view(HANDLE h) {
  auto k = known().find(h);
  if (k == known().end()) return nullptr;
  auto v = views().find(k->second.name);
  return v == views().end() ? nullptr : v->second.address;
}

}  // namespace

FileMappingHandle create_file_mapping(const std::string& name, std::uint32_t size,
                                      MappingStatus* status) {
  MappingStatus dummy;
  if (!status) status = &dummy;
  *status = MappingStatus::Failed;
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Handles and views are told apart by the name as the session knows it:
  // one name stands for other objects under another object folder.
  const std::string full = win32::session_object_name(name);
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, full.c_str());
  if (!h) return nullptr;
  *status = GetLastError() == ERROR_ALREADY_EXISTS ? MappingStatus::AlreadyExists
                                                   : MappingStatus::Created;
  std::lock_guard<std::mutex> lk(g_known_mutex);
  std::uint32_t existing = 0;
  if (*status == MappingStatus::Created)
    known()[h] = {full, size};
  else
    known()[h] = {full, known_size_of(full, &existing) ? existing : 0};
  return to_mapping(h);
}

FileMappingHandle open_file_mapping(const std::string& name) {
  const std::string full = win32::session_object_name(name);
  HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, full.c_str());
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lk(g_known_mutex);
  std::uint32_t existing = 0;
  known()[h] = {full, known_size_of(full, &existing) ? existing : 0};
  return to_mapping(h);
}

std::uint32_t file_mapping_size(FileMappingHandle mapping) {
  if (!mapping) return 0;
  {
    std::lock_guard<std::mutex> lk(g_known_mutex);
    auto it = known().find(to_handle(mapping));
    if (it != known().end() && it->second.size != 0) return it->second.size;
  }
  if (NtQuerySectionFn query = nt_query_section()) {
    SectionBasicInformation info{};
    if (query(to_handle(mapping), 0 /* SectionBasicInformation */, &info, sizeof info, nullptr) >= 0)
      return static_cast<std::uint32_t>(info.size.QuadPart);
  }
  // Without the exact size, the size of a view, in whole pages.
  void* view = MapViewOfFile(to_handle(mapping), FILE_MAP_READ, 0, 0, 0);
  if (!view) return 0;
  MEMORY_BASIC_INFORMATION mbi{};
  std::uint32_t size = VirtualQuery(view, &mbi, sizeof mbi) ? static_cast<std::uint32_t>(mbi.RegionSize) : 0;
  UnmapViewOfFile(view);
  return size;
}

void* map_view(FileMappingHandle mapping) {
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> lk(g_known_mutex);
  auto k = known().find(to_handle(mapping));
  if (k == known().end()) return MapViewOfFile(to_handle(mapping), FILE_MAP_ALL_ACCESS, 0, 0, 0);
  View& v = views()[k->second.name];
  if (!v.address) {
    v.address = MapViewOfFile(to_handle(mapping), FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!v.address) {
      views().erase(k->second.name);
      return nullptr;
    }
    view_names()[v.address] = k->second.name;
  }
  ++v.uses;
  return v.address;
}

bool unmap_view(void* view) {
  if (!view) return false;
  std::lock_guard<std::mutex> lk(g_known_mutex);
  auto n = view_names().find(view);
  if (n == view_names().end()) return UnmapViewOfFile(view) != 0;
  const std::string name = n->second;
  View& v = views()[name];
  if (v.uses <= 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return false;
  }
  --v.uses;
  release_idle_view(name);
  return true;
}

// A section never shrinks under its views on Windows: a view of the whole
// mapping is read directly.
std::uint32_t read_file_mapping(FileMappingHandle mapping, std::uint32_t offset, void* out,
                                std::uint32_t size) {
  const std::uint32_t have = file_mapping_size(mapping);
  if (offset >= have) return 0;
  if (size > have - offset) size = have - offset;
  {
    std::lock_guard<std::mutex> lk(g_known_mutex);
    if (void* view = existing_view(to_handle(mapping))) {
      std::memcpy(out, static_cast<const char*>(view) + offset, size);
      return size;
    }
  }
  void* view = MapViewOfFile(to_handle(mapping), FILE_MAP_READ, 0, 0, 0);
  if (!view) return 0;
  std::memcpy(out, static_cast<const char*>(view) + offset, size);
  UnmapViewOfFile(view);
  return size;
}

bool close_file_mapping(FileMappingHandle mapping) {
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  {
    std::lock_guard<std::mutex> lk(g_known_mutex);
    auto k = known().find(to_handle(mapping));
    if (k != known().end()) {
      const std::string name = k->second.name;
      known().erase(k);
      release_idle_view(name);
    }
  }
  return CloseHandle(to_handle(mapping)) != 0;
}

}  // namespace plat
