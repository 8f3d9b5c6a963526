// druvget's start-up: the command line after the program name, the program
// and library folders, and the hand-over to the host shell.
#pragma once

#include <string>

#include "druvhost/shell.h"
#include "enlace.h"

// druvdl's entry point, bound on first use from the library folder.
extern "C" void druvdl_FuncionPrincipal(void* padre, void* valor2, void* valor3, void* imagen,
                                        void* valor5, void* valor6, void* valor7);

#define DRUV_OPERACIONES_DRUVDL(X) X(druvdl_FuncionPrincipal)

namespace druv {

struct TablaDruvdl {
  DRUV_OPERACIONES_DRUVDL(DRUV_ENLACE_MIEMBRO)

  static constexpr const char* biblioteca = DRUVDL_BIBLIOTECA;
  static const char* const nombres[];
  static TablaDruvdl& instancia();
};

// The command line with the program name skipped: a quoted name up to and
// past its closing quote, otherwise every character above the blank; then
// the blanks and control characters that follow.
const char16_t* salta_nombre_programa(const char16_t* linea);

// The show mode of the start-up information, SW_SHOWDEFAULT (10) when it
// gives none. The launcher does not hand it on.
constexpr int kSwShowDefault = 10;
int modo_presentacion();

// Makes the program's folder current, then the library folder
// `directorio_dlls` (relative to it); when that fails, the program's folder
// again. Returns the folder that is current afterwards.
std::string establece_carpetas(const std::string& ruta_programa, const std::u16string& directorio_dlls);

// The main step: folders, then the shell's run with the configuration
// block's values; the shell's result.
int paso_principal(void* instancia, const char16_t* linea_comandos);

}  // namespace druv
