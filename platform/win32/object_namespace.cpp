// Win32 named-object namespace: the session's own, so there is no directory.
#include "platform/object_namespace.h"

#include <cstdint>
#include <cstdio>

#include "object_names.h"
#include "platform/env.h"

namespace plat {

namespace win32 {

std::string session_object_name(const std::string& name) {
  std::optional<std::string> dir = get_env("TT_OBJECT_DIR");
  if (!dir || dir->empty()) return name;
  // FNV-1a of the directory: a short tag that no product name starts with.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : *dir) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char tag[24];
  std::snprintf(tag, sizeof tag, "tt%016llx_", static_cast<unsigned long long>(h));
  return tag + name;
}

}  // namespace win32

std::string object_namespace_dir() { return ""; }

std::string object_namespace_refusal() { return ""; }

std::string object_file_name(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || (c == '.' && i > 0) || c == ' ' || c == '$';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.empty()) out = "%";  // the empty name still names one object
  return out;
}

}  // namespace plat
