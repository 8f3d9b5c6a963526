// POSIX path conventions and lookups.
#include "platform/paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/env.h"

namespace plat {

char path_separator() { return '/'; }
char list_separator() { return ':'; }
bool is_directory_end(char c) { return c == '/'; }

std::string normalize_path(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string with_trailing_separator(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && !is_directory_end(out.back())) out += path_separator();
  return out;
}

std::string program_file_name(std::string_view base) { return std::string(base); }

std::string directory_part(std::string_view path) {
  size_t pos = path.find_last_of('/');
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
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "";
  buf[n] = '\0';
  return buf;
}

std::string current_directory() {
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof buf)) return "";
  return buf;
}

bool set_current_directory(const std::string& dir) { return chdir(dir.c_str()) == 0; }

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool path_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  return errno == EEXIST && is_directory(path);
}

std::string find_on_search_path(const std::string& name) {
  if (name.empty()) return "";
  if (file_exists(name)) return name;
  if (name.find('/') != std::string::npos) return "";
  if (auto path = get_env("PATH")) {
    for (const std::string& dir : split_path_list(*path)) {
      std::string candidate = with_trailing_separator(dir) + name;
      if (file_exists(candidate)) return candidate;
    }
  }
  std::string self_dir = directory_part(self_path());
  if (!self_dir.empty()) {
    std::string candidate = self_dir + name;
    if (file_exists(candidate)) return candidate;
  }
  return "";
}

}  // namespace plat
