// Win32 last error: GetLastError and the system's message table.
#include "platform/error.h"

#include <windows.h>

namespace plat {

int last_error() { return static_cast<int>(GetLastError()); }
void set_last_error(int code) { SetLastError(static_cast<DWORD>(code)); }

std::string error_text(int code) {
  char buf[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, buf, sizeof buf, nullptr);
  // The system's texts end in CR LF; callers add their own line ends.
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ')) --n;
  if (n == 0) return "Unknown error " + std::to_string(code);
  return std::string(buf, n);
}

std::string last_error_text() { return error_text(last_error()); }

}  // namespace plat
