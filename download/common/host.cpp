// The host operation table, filled with first-use trampolines.
#include "host.h"

namespace druv {

namespace {
enum : std::size_t { DRUV_OPERACIONES_HOST(DRUV_ENLACE_INDICE) num_operaciones };

TablaHost tabla_inicial() {
  using Tabla [[maybe_unused]] = TablaHost;  // named by the trampolines
  TablaHost t{};
  DRUV_OPERACIONES_HOST(DRUV_ENLACE_INICIA)
  return t;
}
}  // namespace

const char* const TablaHost::nombres[] = {DRUV_OPERACIONES_HOST(DRUV_ENLACE_NOMBRE) nullptr};

TablaHost& TablaHost::instancia() {
  static TablaHost t = tabla_inicial();
  return t;
}

void TablaHost::reinicia() { instancia() = tabla_inicial(); }

bool comprueba(bool correcto, const char* fichero, int linea, const char* expresion) {
  if (!correcto) host().error_interno(fichero, linea, expresion);
  return correcto;
}

}  // namespace druv
