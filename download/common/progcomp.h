// The download manager's compiled-in description of itself: the language
// identifiers and catalogue order, the message tables, the file-list block
// and the two pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "druvhost/tipos.h"

namespace druv {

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
// The file-list block "druvget" (lista_ficheros.h builds it): 2354 bytes,
// 130 files.
constexpr std::size_t kTamListaFicheros = 2354;
constexpr std::uint32_t kNumFicheros = 130;

// The program picture (120 x 120, 24-bit Windows bitmap, 43254 bytes) and the
// icon resource image (32838 bytes).
Bloque imagen_programa();
Bloque icono_programa();
constexpr std::size_t kTamImagen = 43254;
constexpr std::size_t kTamIcono = 32838;

}  // namespace druv
