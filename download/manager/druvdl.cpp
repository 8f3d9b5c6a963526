// druvdl: the download manager library. The host shell calls its entry point
// once per run.
#include "druvhost/shell.h"
#include "flujo.h"

extern "C" DRUVHOST_API void druvdl_FuncionPrincipal(void* padre, void* valor2, void* valor3,
                                                     void* imagen, void* valor5, void* valor6,
                                                     void* valor7);

extern "C" void druvdl_FuncionPrincipal(void* padre, void*, void*, void* imagen, void*, void*,
                                        void*) {
  druv::funcion_principal(static_cast<druv_ventana*>(padre), static_cast<const druv_imagen*>(imagen));
}
