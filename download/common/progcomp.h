// The download manager's compiled-in description of itself: the
// configuration block carried in the launcher's image, the language
// identifiers and catalogue order, the message tables, the file-list block
// and the two pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "druvhost/tipos.h"

namespace druv {

// ---- configuration block ----
//
// Each entry is one zero-terminated UTF-16 string in the image:
// ">>>" key ">>>" value "<<<" key "<<<", with a fixed number of characters
// between the markers. The values can be rewritten in the finished image;
// every read goes to the image at run time.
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

// ---- languages ----
// The identifier's name ("Castellano" ... "Holandes"); null above 37.
const char16_t* nombre_idioma(druv_idioma idioma);
// The identifier at catalogue slot `slot` (0..37), and the slot of an
// identifier (-1 when out of range).
druv_idioma idioma_en_catalogo(int slot);
int slot_catalogo(druv_idioma idioma);

// ---- message tables ----
const druv_tabla_mensajes* tabla_83376();  // program name
const druv_tabla_mensajes* tabla_83377();  // program description
const druv_tabla_mensajes* tabla_123227(); // "Install" (default folder)
const druv_tabla_mensajes* tabla_123228(); // install check box label
const druv_tabla_mensajes* tabla_123229(); // download interrupted
const druv_tabla_mensajes* tabla_123230(); // download complete, manual install
const druv_tabla_mensajes* tabla_123231(); // accept button
const druv_tabla_mensajes* tabla_74694();  // cancel button
const druv_tabla_mensajes* tabla_54002();  // edition name

// ---- compiled-in blocks ----
struct Bloque {
  const std::uint8_t* datos;
  std::size_t tam;
};
// The file-list block "druvget" with the files' dates (the launcher's copy)
// or with 0xFFFFFFFF for every date (the library's copy). 2354 bytes, 130
// files.
Bloque lista_ficheros_lanzador();
Bloque lista_ficheros_biblioteca();
constexpr std::size_t kTamListaFicheros = 2354;
constexpr std::uint32_t kNumFicheros = 130;

// The program picture (120 x 120, 24-bit Windows bitmap, 43254 bytes) and the
// icon resource image (32838 bytes).
Bloque imagen_programa();
Bloque icono_programa();
constexpr std::size_t kTamImagen = 43254;
constexpr std::size_t kTamIcono = 32838;

}  // namespace druv
