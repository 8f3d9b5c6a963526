// The console's file name, the same on every platform.
#include "platform/console.h"

namespace plat {

bool is_console_name(const std::string& name) {
  if (name.size() != 3 && !(name.size() == 4 && name[3] == ':')) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return lower(name[0]) == 'c' && lower(name[1]) == 'o' && lower(name[2]) == 'n';
}

}  // namespace plat
