// Text helpers of the stand-in host.
#include "texto.h"

#include <cstdio>

namespace druvhost {

namespace {

void anade_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at `p` (0 when it is not one) and its
// code point.
size_t secuencia_utf8(std::string_view s, size_t i, char32_t& c) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n;
  char32_t minimo;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2, c = b & 0x1F, minimo = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, c = b & 0x0F, minimo = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, c = b & 0x07, minimo = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string a_utf8(std::u16string_view t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t c = t[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
        t[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    anade_utf8(out, c);
  }
  return out;
}

std::string a_utf8(const char16_t* texto) {
  return texto ? a_utf8(std::u16string_view(texto)) : std::string();
}

std::u16string desde_utf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n = secuencia_utf8(s, i, c);
    if (n == 0) {
      c = static_cast<unsigned char>(s[i]);  // Latin-1
      n = 1;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

void por_lineas(std::string_view bytes, const std::function<void(std::u16string_view)>& linea) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  while (!bytes.empty()) {
    size_t fin = bytes.find('\n');
    std::string_view l = bytes.substr(0, fin);
    if (fin != std::string_view::npos && !l.empty() && l.back() == '\r') l.remove_suffix(1);
    linea(desde_utf8(l));
    if (fin == std::string_view::npos) break;
    bytes.remove_prefix(fin + 1);
  }
}

std::vector<std::u16string> lineas_de_texto(std::string_view bytes) {
  std::vector<std::u16string> lineas;
  por_lineas(bytes, [&](std::u16string_view l) { lineas.emplace_back(l); });
  return lineas;
}

std::string entre_comillas(std::string_view t) {
  std::string out = "\"";
  for (char ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::u16string_view sin_numero_de_mensaje(std::u16string_view t) {
  if (t.size() < 3 || t[0] != u'<') return t;
  size_t i = 1;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  if (i == 1 || i >= t.size() || t[i] != u'>') return t;
  return t.substr(i + 1);
}

}  // namespace druvhost
