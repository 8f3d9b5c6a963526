// Small text helpers of the driver.
#include <cctype>

#include "driver.h"
#include "platform/paths.h"

namespace skern::driver {

// The start of the last component: after the last directory separator.
static size_t last_component(std::string_view name) {
  // Both the platform's own separators and a backslash count, so "a\b.c" gives 2. With no
  // separator the result is 0, and a name ending in a separator gives its full length.
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (plat::is_directory_end(name[i]) || name[i] == '\\') start = i + 1;
  return start;
}

// Starting the search at the last component keeps dots in directory names out: "lib.d/main" has no
// extension, "lib.d/main.c" has one.
bool has_extension(std::string_view name) {
  return name.find('.', last_component(name)) != std::string_view::npos;
}

std::string strip_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < last_component(name)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is required: std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> split_any(std::string_view text, std::string_view seps) {
  std::vector<std::string> out;
  size_t start = 0;
  // Empty pieces are dropped, so ",a,,b" split at "," gives just "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find_first_of(seps, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool read_text_line(std::FILE* f, std::string& line, bool& failed) {
  line.clear();
  char buf[1024];
  bool any = false;
  while (std::fgets(buf, sizeof buf, f)) {
    any = true;
    line += buf;
    if (line.back() == '\n') break;
  }
  // The flag is only raised here, so the caller must clear it before the first call.
  if (std::ferror(f)) failed = true;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

std::string DriverState::output_base() const {
  if (!xx_file.empty()) return xx_file;
  if (!xs_file.empty()) return xs_file;
  if (have_source) return strip_extension(first_source);
  return "";
}

}  // namespace skern::driver
