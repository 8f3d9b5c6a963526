// The library's copy of the file list: no dates filled in.
#include "lista_biblioteca.h"

#include "lista_ficheros.h"

namespace druv {

namespace {
constexpr auto kLista = construye_lista(false);
}

Bloque lista_ficheros_biblioteca() { return {kLista.data(), kLista.size()}; }

programa* progcomp_crea_programa_biblioteca() { return progcomp_crea_programa_gestor(lista_ficheros_biblioteca()); }

}  // namespace druv
