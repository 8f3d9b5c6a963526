// The configuration block carried in the launcher's image. Each entry is
// one zero-terminated UTF-16 string ">>>" key ">>>" value "<<<" key "<<<",
// with a fixed number of characters between the markers. The values can be
// rewritten in the finished image; every read goes to the image at run time.
#pragma once

#include <cstddef>
#include <string>

namespace druv {

enum class Clave {
  version,
  fecha,
  instalador_pregunta_idioma,
  instalador,
  idioma,
  modo,
  titulo_aplicacion,
  directorio_instalar,
  directorio_dlls,
};
constexpr int kNumClaves = 9;

// The key's name and the characters reserved for its value.
const char16_t* nombre_clave(Clave clave);
std::size_t ancho_clave(Clave clave);
// True for the three text entries (zero-terminated value padded by blanks).
bool es_clave_texto(Clave clave);

// The whole entry string, markers included (read from the image).
const char16_t* config_entrada(Clave clave);
// The text from after the opening marker to the end of the entry.
const char16_t* config_desde_valor(Clave clave);
// The single character after the opening marker.
char16_t config_caracter(Clave clave);
// A text entry's zero-terminated value. An entry whose markers were damaged
// or whose value has no terminator inside its room yields "".
std::u16string config_valor_texto(Clave clave);

}  // namespace druv
