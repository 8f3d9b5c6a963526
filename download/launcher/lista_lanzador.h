// The launcher's copy of the file list (the files' dates filled in) and
// the download manager's record built with it.
#pragma once

#include "programa.h"
#include "progcomp.h"

namespace druv {

Bloque lista_ficheros_lanzador();
programa* progcomp_crea_programa_lanzador();

}  // namespace druv
