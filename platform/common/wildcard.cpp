// Wildcards of directory searches, the same on every platform.
#include "wildcard.h"

#include <string>

#include "platform/dir.h"

namespace plat {

bool has_wildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

namespace detail {

static char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool wildcard_match(std::string_view pat, std::string_view s, bool ignore_case) {
  auto same = [ignore_case](char a, char b) { return ignore_case ? fold(a) == fold(b) : a == b; };
  size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && (pat[p] == '?' || same(pat[p], s[i]))) {
      ++p;
      ++i;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = i;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace detail
}  // namespace plat
