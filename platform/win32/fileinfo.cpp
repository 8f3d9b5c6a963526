// Win32 file facts: attributes without following reparse points, the final
// path of an opened file, case-insensitive containment.
#include "platform/fileinfo.h"

#include <windows.h>

#include <cwctype>

#include "wide.h"

namespace plat {

using win32::narrow;
using win32::widen;

bool is_plain_file(const std::string& path) {
  DWORD a = GetFileAttributesW(widen(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  return !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

std::string canonical_path(const std::string& path) {
  HANDLE h = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::wstring buf(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.rfind(L"\\\\?\\", 0) == 0) buf = buf.substr(4);
  return narrow(buf);
}

bool path_is_inside(const std::string& path, const std::string& dir) {
  std::wstring p = widen(path), d = widen(dir);
  if (d.empty() || p.size() <= d.size()) return false;
  for (size_t i = 0; i < d.size(); ++i)
    if (std::towlower(p[i]) != std::towlower(d[i])) return false;
  wchar_t last = d.back();
  return last == L'\\' || last == L'/' || p[d.size()] == L'\\' || p[d.size()] == L'/';
}

}  // namespace plat
