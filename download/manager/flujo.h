// The download manager's main flow: address, language, dialog, download,
// installer or message.
#pragma once

#include <string>
#include <vector>

#include "druvhost/tipos.h"

namespace druv {

// The base address of this version's files and the revision letter used.
struct UrlBase {
  std::u16string url;
  char16_t revision = 0;
};

// The download host of composed addresses: DRUVDL_SERVIDOR when it
// is set, otherwise the rewritable "servidor_descarga" entry of this
// library's image.
std::u16string servidor_descarga();

// Composes the base address from URL_DESCARGA, or NUM_VERSION and
// NUM_REVISION, or the host's version and revision letter.
UrlBase compone_url_base();

// The version text without a trailing ".beta".
std::u16string quita_beta(std::u16string version);

// Fetches "idiomas.txt" under the base address, offers the languages it
// names that the host knows, and lets the user choose. True when a language
// was chosen (it is then the current language).
bool elige_idioma(druv_ventana* padre, const char16_t* url_remota_descarga);

// The identifiers of the host's languages named by the lines, in line
// order, each once; lines naming no language are skipped and a line ending
// in CR matches as without it.
std::vector<druv_idioma> idiomas_de_lineas(const druv_arr_cadenas_u* lineas);

// Shows the download dialog; true when accepted. The controls write into
// `*directorio_local_descarga` and `*instalar`.
bool dialogo_descarga(druv_ventana* dlg_padre, const char16_t* nombre,
                      const char16_t* descripcion, const druv_imagen* imagen,
                      char16_t** directorio_local_descarga, druv_bool* instalar);

// What the installer check found.
enum class Instalador { fiable, nombre_no_valido, no_es_fichero, fuera_de_carpeta };

// Checks the installer before it is started: its subfolder and file names
// are plain names, the file is a regular file (not a link) and it lies
// inside the download folder once every link is resolved.
Instalador comprueba_instalador(const char16_t* directorio_local_descarga,
                                const char16_t* subdirectorio, const char16_t* nombre,
                                const char16_t* ruta);

// Starts the downloaded installer (after the check); false, with the
// 123229 warning shown, when it was not started.
bool inicia_instalador(druv_ventana* padre, const char16_t* directorio_local_descarga);

// The whole run, as the host shell's call of the entry point.
void funcion_principal(druv_ventana* padre, const druv_imagen* imagen_programa);

}  // namespace druv
