// Marker strings: values carried in a program's image that can be rewritten
// in the finished file. An entry is one zero-terminated UTF-16 string
// ">>>" key ">>>" value "<<<" key "<<<" with a fixed room for the value. A
// fixed-width value fills its room; a text value is zero-terminated and
// padded with blanks up to the closing marker.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace druv {

constexpr std::size_t tam_entrada(std::size_t largo_clave, std::size_t ancho) {
  return 3 + largo_clave + 3 + ancho + 3 + largo_clave + 3 + 1;
}

// The entry for `clave` with `valor` in a room of `ancho` characters.
template <std::size_t N>
constexpr std::array<char16_t, N> construye_entrada(std::u16string_view clave,
                                                    std::u16string_view valor,
                                                    std::size_t ancho, bool texto) {
  std::array<char16_t, N> a{};
  std::size_t i = 0;
  auto pon = [&](std::u16string_view s) {
    for (char16_t c : s) a[i++] = c;
  };
  pon(u">>>");
  pon(clave);
  pon(u">>>");
  std::size_t j = 0;
  for (; j < valor.size() && j < ancho; ++j) a[i++] = valor[j];
  if (texto && j < ancho) a[i++] = 0, ++j;
  for (; j < ancho; ++j) a[i++] = u' ';
  pon(u"<<<");
  pon(clave);
  pon(u"<<<");
  a[i] = 0;
  return a;
}

// Defines the image object `cfg_<nombre>` of one entry.
#define DRUV_ENTRADA_IMAGEN(nombre, valor, ancho, texto)                                      \
  extern const std::array<char16_t, ::druv::tam_entrada(sizeof(u"" #nombre) / 2 - 1, ancho)> \
      cfg_##nombre;                                                                           \
  const std::array<char16_t, ::druv::tam_entrada(sizeof(u"" #nombre) / 2 - 1, ancho)>         \
      cfg_##nombre = ::druv::construye_entrada<::druv::tam_entrada(                           \
          sizeof(u"" #nombre) / 2 - 1, ancho)>(u"" #nombre, valor, ancho, texto);

// True when `entrada` has intact markers for `clave` around a room of
// `ancho` characters.
bool marcadores_intactos(const char16_t* entrada, std::u16string_view clave, std::size_t ancho);

// The zero-terminated text value of an entry; "" when its markers are
// damaged or its value has no terminator inside the room.
std::u16string valor_texto_entrada(const char16_t* entrada, std::u16string_view clave,
                                   std::size_t ancho);

// Reads a pointer through a volatile object so that the compiler cannot
// see what it points to and fold reads of the image into constants.
template <typename T>
const T* sin_plegar(const T* p) {
  const T* volatile q = p;
  return q;
}

}  // namespace druv
