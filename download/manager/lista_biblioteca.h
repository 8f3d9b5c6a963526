// The library's copy of the file list (0xFFFFFFFF for every date) and the
// download manager's record built with it.
#pragma once

#include "programa.h"
#include "progcomp.h"

namespace druv {

Bloque lista_ficheros_biblioteca();
programa* progcomp_crea_programa_biblioteca();

}  // namespace druv
