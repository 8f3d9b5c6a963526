// Win32 named shared memory: page-file-backed file mappings
// (CreateFileMappingA on INVALID_HANDLE_VALUE) in the session's namespace.
#include "platform/shared_memory.h"

#include <windows.h>

#include <map>
#include <cstring>
#include <mutex>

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

// The exact sizes of the mappings this process holds handles to, by handle,
// with their names: a second handle to the same name reports the size the
// mapping was made with even where the system tells only whole pages.
struct Known {
  std::string name;
  std::uint32_t size;
};
std::mutex g_known_mutex;
std::map<HANDLE, Known>& known() {
  static std::map<HANDLE, Known> m;
  return m;
}

bool known_size_of(const std::string& name, std::uint32_t* size) {
  for (const auto& [h, k] : known())
    if (k.name == name) {
      *size = k.size;
      return true;
    }
  return false;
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
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                win32::session_object_name(name).c_str());
  if (!h) return nullptr;
  *status = GetLastError() == ERROR_ALREADY_EXISTS ? MappingStatus::AlreadyExists
                                                   : MappingStatus::Created;
  std::lock_guard<std::mutex> lk(g_known_mutex);
  std::uint32_t existing = 0;
  if (*status == MappingStatus::Created)
    known()[h] = {name, size};
  else if (known_size_of(name, &existing))
    known()[h] = {name, existing};
  return to_mapping(h);
}

FileMappingHandle open_file_mapping(const std::string& name) {
  HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, win32::session_object_name(name).c_str());
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lk(g_known_mutex);
  std::uint32_t existing = 0;
  if (known_size_of(name, &existing)) known()[h] = {name, existing};
  return to_mapping(h);
}

std::uint32_t file_mapping_size(FileMappingHandle mapping) {
  if (!mapping) return 0;
  {
    std::lock_guard<std::mutex> lk(g_known_mutex);
    auto it = known().find(to_handle(mapping));
    if (it != known().end()) return it->second.size;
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
  return MapViewOfFile(to_handle(mapping), FILE_MAP_ALL_ACCESS, 0, 0, 0);
}

bool unmap_view(void* view) { return view && UnmapViewOfFile(view) != 0; }

// A section never shrinks under its views on Windows: a view of the whole
// mapping is read directly.
std::uint32_t read_file_mapping(FileMappingHandle mapping, std::uint32_t offset, void* out,
                                std::uint32_t size) {
  const std::uint32_t have = file_mapping_size(mapping);
  if (offset >= have) return 0;
  if (size > have - offset) size = have - offset;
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
    known().erase(to_handle(mapping));
  }
  return CloseHandle(to_handle(mapping)) != 0;
}

}  // namespace plat
