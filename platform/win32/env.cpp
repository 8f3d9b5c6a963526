// Win32 environment variables: the process environment block, which children
// started by CreateProcess inherit.
#include "platform/env.h"

#include <windows.h>

namespace plat {

std::optional<std::string> get_env(const std::string& name) {
  std::string value(256, '\0');
  for (;;) {
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      // Zero is both "not set" and "set to the empty text".
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // n is the size needed, with the terminating NUL
  }
}

bool set_env(const std::string& name, const std::optional<std::string>& value) {
  if (name.empty() || name.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr) != 0;
}

}  // namespace plat
