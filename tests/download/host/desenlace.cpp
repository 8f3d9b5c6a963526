// How the application's run went, as the stand-in host saw it.
#include "interno.h"

namespace druvhost {

Desenlace& desenlace() {
  static Desenlace d = Desenlace::completado;
  return d;
}

void anota_cancelacion() {
  if (desenlace() == Desenlace::completado) desenlace() = Desenlace::cancelado;
}

void anota_fallo() { desenlace() = Desenlace::fallido; }

}  // namespace druvhost
