// POSIX start-up information: the command line from /proc/self/cmdline.
#include "platform/startup.h"

#include "platform/paths.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

#include <cstring>

#include <cstdio>
#include <vector>

namespace plat {

int startup_show_mode(int fallback) { return fallback; }

// One argument in the Windows quoting form.
static std::string quote_argument(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string process_command_line() {
  std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return "";
  std::vector<std::string> args(1);
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\0') args.emplace_back();
    else args.back() += static_cast<char>(c);
  }
  std::fclose(f);
  if (!args.empty() && args.back().empty()) args.pop_back();  // the final NUL
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += quote_argument(args[i]);
  }
  return line;
}

void* module_handle() {
  Dl_info info;
  if (dladdr(reinterpret_cast<const void*>(&module_handle), &info) && info.dli_fbase)
    return info.dli_fbase;
  return nullptr;
}

std::string module_path_of(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return "";
  if (info.dli_fname[0] == '/') return info.dli_fname;
  // The main program is named as it was started (argv[0]); its full path
  // comes from the system instead.
  if (std::strcmp(info.dli_fname, program_invocation_name) == 0) return self_path();
  char* full = realpath(info.dli_fname, nullptr);
  if (!full) return info.dli_fname;
  std::string out = full;
  free(full);
  return out;
}

}  // namespace plat
