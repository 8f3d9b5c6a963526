// Escaping of symbol texts for UTF-8 outputs: DOT, JSON, HTML.
#include "text.h"

#include <cstdint>
#include <cstdio>

namespace arbro {
namespace {

// Length of the UTF-8 sequence starting at t[i], 0 when it is not valid.
std::size_t utf8_length(std::string_view t, std::size_t i) {
  auto c = static_cast<std::uint8_t>(t[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > t.size()) return 0;
  if (n == 2 && c < 0xC2) return 0;  // overlong
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<std::uint8_t>(t[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string as_utf8(std::string_view t) {
  bool valid = true;
  for (std::size_t i = 0; i < t.size() && valid;) {
    std::size_t n = utf8_length(t, i);
    valid = n != 0;
    i += n;
  }
  if (valid) return std::string(t);
  std::string out;
  for (char ch : t) {
    auto c = static_cast<std::uint8_t>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string dot_quoted(std::string_view t) {
  std::string out = "\"";
  for (char c : as_utf8(t)) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<std::uint8_t>(c) < 0x20) c = ' ';
    out += c;
  }
  return out + "\"";
}

std::string json_quoted(std::string_view t) {
  std::string out = "\"";
  for (char c : as_utf8(t)) {
    auto u = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string html_escaped(std::string_view t) {
  std::string out;
  for (char c : as_utf8(t)) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace arbro
