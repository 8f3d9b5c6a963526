// An in-process host for the download manager's unit tests: every host
// operation the product calls, answered from this record's fields, each call
// logged. Installing it replaces the entries of the product's host table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "druvhost/druvhost.h"

namespace druvtest {

struct FakeHost {
  // ---- what the host answers ----
  std::vector<std::pair<druv_idioma, std::u16string>> idiomas;  // all 38 by default
  druv_idioma idioma_actual = DRUV_IDIOMA_CASTELLANO;
  int fallo_idioma_por_indice = -1;  // this index reports es_correcto = FALSO
  std::map<std::u16string, std::u16string> entorno;
  std::u16string version_mayor = u"2019";
  char revision = 'b';
  std::u16string ruta_base;                      // base folder of the programs
  std::map<std::u16string, std::string> web;     // address -> body; others fail
  std::u16string error_web = u"HTTP 404";
  std::optional<druv_idioma> eleccion;           // chooser's answer; none: cancelled
  bool acepta_dialogo = true;
  std::optional<std::u16string> carpeta_editada; // what the user types
  std::optional<druv_bool> instalar_editado;
  druv_bool descarga_completa = CIERTO;
  std::function<void(const std::u16string& carpeta)> al_descargar;  // e.g. write files
  std::u16string subcarpeta = u"Setup";
  std::u16string nombre_instalador = u"instalar_Druv.sh";
  std::u16string carpeta_temporal;               // where temporary files go
  bool quita_prefijo = false;                    // text functions drop "<n>"

  // ---- what the host saw ----
  std::vector<std::string> llamadas;  // "operation(arguments)", texts as UTF-8
  std::vector<std::string> errores;   // internal errors' expression texts
  std::vector<druv_idioma> ofrecidos; // the chooser's list
  std::vector<std::pair<std::string, std::u16string>> cajas;  // ("aviso", text)
  std::vector<std::pair<std::u16string, std::u16string>> ejecutados;  // (program, folder)
  std::u16string titulo_dialogo, carpeta_descarga;
  long vivos = 0;                     // host objects not yet released

  FakeHost();
  ~FakeHost();
  // Points the product's host table at this host (and back at the end).
  void instala();

  bool llamada(const std::string& prefijo) const;  // a call starting so was made
  std::u16string texto_tabla(druv_fn_tabla_mensajes t, druv_idioma idioma) const;
};

// The current fake (null when none is installed).
FakeHost* actual();

std::string u8(const std::u16string& s);

}  // namespace druvtest
