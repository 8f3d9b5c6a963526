// Win32 path conventions and lookups.
#include "platform/paths.h"

#include <windows.h>

#include "platform/env.h"

namespace plat {

char path_separator() { return '\\'; }
char list_separator() { return ';'; }
bool is_directory_end(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string normalize_path(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string with_trailing_separator(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && !is_directory_end(out.back())) out += path_separator();
  return out;
}

std::string program_file_name(std::string_view base) { return std::string(base) + ".exe"; }

std::string directory_part(std::string_view path) {
  size_t pos = path.find_last_of("\\/:");
  if (pos == std::string_view::npos) return "";
  return std::string(path.substr(0, pos + 1));
}

std::vector<std::string> split_path_list(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(list_separator(), start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string self_path() {
  std::string buf(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "";
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    if (buf.size() >= 32768) return "";  // the longest path the system has
    buf.resize(buf.size() * 2);
  }
}

std::string current_directory() {
  DWORD n = GetCurrentDirectoryA(0, nullptr);
  if (n == 0) return "";
  std::string buf(n, '\0');
  DWORD m = GetCurrentDirectoryA(n, buf.data());
  if (m == 0 || m >= n) return "";
  buf.resize(m);
  return buf;
}

bool set_current_directory(const std::string& dir) { return SetCurrentDirectoryA(dir.c_str()) != 0; }

bool file_exists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool path_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool make_directory(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS && is_directory(path)) return true;
  SetLastError(err);
  return false;
}

// True when SearchPath finds the file `name` in the one directory `dir`.
// Only that directory is searched: the system's own order (program directory
// first, system directories, ...) is not the one the programs use.
static bool found_in(const std::string& dir, const std::string& name) {
  char full[MAX_PATH];
  DWORD n = SearchPathA(dir.c_str(), name.c_str(), nullptr, MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH && file_exists(full);
}

std::string find_on_search_path(const std::string& name) {
  if (name.empty()) return "";
  if (file_exists(name)) return name;
  if (name.find_first_of("\\/:") != std::string::npos) return "";
  if (auto path = get_env("PATH")) {
    for (const std::string& dir : split_path_list(*path)) {
      if (found_in(dir, name)) return with_trailing_separator(dir) + name;
    }
  }
  std::string self_dir = directory_part(self_path());
  if (!self_dir.empty() && found_in(self_dir, name)) return self_dir + name;
  return "";
}

}  // namespace plat
