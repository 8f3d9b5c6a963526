// Command data container bytes, little-endian, no padding.
#include "comdat_bytes.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace bdcc {

namespace {

// The name-length byte counts the terminating zero and stays below 256.
constexpr std::size_t kMaxLongitudNombre = 255;

void pon_u32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t lee_u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Reads a u32 count at `*pos` and the bytes it announces.
bool lee_contado(const std::uint8_t* p, std::size_t n, std::size_t* pos,
                 std::vector<std::uint8_t>* out) {
  if (n - *pos < 4) return false;
  std::uint32_t k = lee_u32(p + *pos);
  *pos += 4;
  if (n - *pos < k) return false;
  if (out) out->assign(p + *pos, p + *pos + k);
  *pos += k;
  return true;
}

}  // namespace

Valor Valor::Long(std::string nombre, std::int32_t v) {
  Valor x;
  x.tipo = kLong;
  x.nombre = std::move(nombre);
  x.l = v;
  return x;
}

Valor Valor::Double(std::string nombre, double v) {
  Valor x;
  x.tipo = kDouble;
  x.nombre = std::move(nombre);
  x.d = v;
  return x;
}

Valor Valor::Buffer(std::string nombre, std::vector<std::uint8_t> b) {
  Valor x;
  x.tipo = kBuffer;
  x.nombre = std::move(nombre);
  x.bytes = std::move(b);
  return x;
}

Valor Valor::Enteros(std::string nombre, const std::vector<std::int32_t>& v) {
  std::vector<std::uint8_t> b;
  for (std::int32_t e : v) pon_u32(b, static_cast<std::uint32_t>(e));
  return Buffer(std::move(nombre), std::move(b));
}

Valor Valor::Cadena(std::string nombre, const std::string& t) {
  Valor x;
  x.tipo = kCadena;
  x.nombre = std::move(nombre);
  x.bytes.assign(t.begin(), t.end());
  return x;
}

Valor Valor::CadenaNula(std::string nombre) {
  Valor x;
  x.tipo = kCadena;
  x.nombre = std::move(nombre);
  x.nulo = true;
  return x;
}

std::vector<std::uint8_t> codifica(const std::vector<Valor>& valores) {
  std::vector<std::uint8_t> o;
  pon_u32(o, static_cast<std::uint32_t>(valores.size()));
  for (const Valor& v : valores) {
    // A longer name is cut, as the server's writer does, so that the length
    // byte never wraps.
    const std::size_t len = std::min(v.nombre.size() + 1, kMaxLongitudNombre);
    o.push_back(v.tipo);
    o.push_back(static_cast<std::uint8_t>(len));
    o.insert(o.end(), v.nombre.begin(), v.nombre.begin() + static_cast<std::ptrdiff_t>(len - 1));
    o.push_back(0);
    switch (v.tipo) {
      case kLong:
        pon_u32(o, static_cast<std::uint32_t>(v.l));
        break;
      case kDouble: {
        std::uint64_t bits;
        std::memcpy(&bits, &v.d, 8);
        pon_u32(o, static_cast<std::uint32_t>(bits));
        pon_u32(o, static_cast<std::uint32_t>(bits >> 32));
        break;
      }
      case kCadena:
        if (v.nulo) {
          pon_u32(o, 0);
        } else {
          pon_u32(o, static_cast<std::uint32_t>(v.bytes.size() + 1));
          o.insert(o.end(), v.bytes.begin(), v.bytes.end());
          o.push_back(0);
        }
        break;
      default:  // buffers and every other code: counted bytes
        pon_u32(o, static_cast<std::uint32_t>(v.bytes.size()));
        o.insert(o.end(), v.bytes.begin(), v.bytes.end());
        break;
    }
  }
  return o;
}

bool decodifica(const std::uint8_t* p, std::size_t n, std::vector<Valor>* valores,
                std::string* error) {
  valores->clear();
  if (n < 4) {
    *error = "container shorter than its count";
    return false;
  }
  const std::uint32_t cuenta = lee_u32(p);
  std::size_t pos = 4;
  for (std::uint32_t i = 0; i < cuenta; ++i) {
    if (n - pos < 2) {
      *error = "value " + std::to_string(i) + " is missing";
      return false;
    }
    Valor v;
    v.tipo = p[pos];
    const std::size_t len = p[pos + 1];
    pos += 2;
    if (n - pos < len) {
      *error = "name of value " + std::to_string(i) + " is truncated";
      return false;
    }
    if (len > 0 && p[pos + len - 1] != 0) {
      *error = "name of value " + std::to_string(i) + " lacks its terminating zero";
      return false;
    }
    if (len > 0) v.nombre.assign(reinterpret_cast<const char*>(p + pos), strnlen(reinterpret_cast<const char*>(p + pos), len));
    pos += len;
    bool ok = true;
    switch (v.tipo) {
      case 1: case 2: case 8: {
        const std::size_t w = v.tipo == 8 ? 8 : v.tipo;
        ok = n - pos >= w;
        if (ok) v.bytes.assign(p + pos, p + pos + w), pos += w;
        break;
      }
      case kLong:
        ok = n - pos >= 4;
        if (ok) v.l = static_cast<std::int32_t>(lee_u32(p + pos)), pos += 4;
        break;
      case kDouble:
        ok = n - pos >= 8;
        if (ok) {
          std::uint64_t bits = lee_u32(p + pos) | std::uint64_t(lee_u32(p + pos + 4)) << 32;
          std::memcpy(&v.d, &bits, 8);
          pos += 8;
        }
        break;
      case kCadena:
        ok = lee_contado(p, n, &pos, &v.bytes);
        if (ok) {
          if (v.bytes.empty()) v.nulo = true;
          else if (v.bytes.back() == 0) v.bytes.pop_back();  // the terminating zero
        }
        break;
      case kBuffer: case 7:
        ok = lee_contado(p, n, &pos, &v.bytes);
        break;
      case 9: case 10: {
        if (n - pos < 4) { ok = false; break; }
        const std::uint32_t m = lee_u32(p + pos);
        if ((n - pos - 4) / 4 < m) { ok = false; break; }
        pos += 4 + 4 * std::size_t(m);
        for (std::uint32_t k = 0; ok && k < m; ++k) ok = lee_contado(p, n, &pos, nullptr);
        break;
      }
      default:  // 0 and codes above 10 carry nothing
        break;
    }
    if (!ok) {
      *error = "payload of value " + std::to_string(i) + " is truncated";
      return false;
    }
    valores->push_back(std::move(v));
  }
  return true;
}

std::string muestra(const Valor& v) {
  static const char hex[] = "0123456789abcdef";
  auto en_hex = [&](const std::vector<std::uint8_t>& b) {
    std::string s;
    for (std::uint8_t c : b) s += hex[c >> 4], s += hex[c & 15];
    return s;
  };
  switch (v.tipo) {
    case kLong:
      return "L:" + std::to_string(v.l);
    case kDouble: {
      char b[64];
      auto r = std::to_chars(b, b + sizeof b, v.d);
      return "D:" + std::string(b, r.ptr);
    }
    case kCadena:
      return v.nulo ? "T:(null)" : "T:" + std::string(v.bytes.begin(), v.bytes.end());
    case kBuffer:
      return "B:" + en_hex(v.bytes);
    default:
      return "?" + std::to_string(v.tipo) + ":" + en_hex(v.bytes);
  }
}

}  // namespace bdcc
