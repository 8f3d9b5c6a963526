// Win32 start-up information: GetCommandLineW, GetStartupInfoW, the module
// of an address.
#include "platform/startup.h"

#include <windows.h>

#include <string>

#include "wide.h"

namespace plat {

using win32::narrow;

int startup_show_mode(int fallback) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : fallback;
}

std::string process_command_line() { return narrow(GetCommandLineW()); }

void* module_handle() { return GetModuleHandleW(nullptr); }

std::string module_path_of(const void* address) {
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &m))
    return "";
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(m, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  return narrow(buf.c_str());
}

}  // namespace plat
