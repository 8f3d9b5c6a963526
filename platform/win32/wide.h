// UTF-8 paths and texts to and from the UTF-16 of the Win32 calls; a text
// in another code page (the ANSI one of window class names and titles)
// names its code page.
#pragma once

#include <windows.h>

#include <string>

namespace plat::win32 {

inline std::wstring widen(const std::string& s, UINT code_page = CP_UTF8) {
  int n = MultiByteToWideChar(code_page, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(code_page, 0, s.c_str(), -1, w.data(), n);
  return w;
}

inline std::string narrow(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

inline std::string narrow(const std::wstring& w) { return narrow(w.c_str()); }

}  // namespace plat::win32
