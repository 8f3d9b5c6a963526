// The launcher's copy of the file list, with the files' dates.
#include "lista_lanzador.h"

#include "lista_ficheros.h"

namespace druv {

namespace {
constexpr auto kLista = construye_lista(true);
}

Bloque lista_ficheros_lanzador() { return {kLista.data(), kLista.size()}; }

programa* progcomp_crea_programa_lanzador() { return progcomp_crea_programa_gestor(lista_ficheros_lanzador()); }

}  // namespace druv
