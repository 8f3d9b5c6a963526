// druvdl: the download manager library. The host shell calls its entry point
// once per run; it is the library's only export.
#include "druvhost/shell.h"
#include "flujo.h"

#if defined(_WIN32)
#define DRUVDL_EXPORTA __declspec(dllexport)
#else
#define DRUVDL_EXPORTA __attribute__((visibility("default")))
#endif

extern "C" DRUVDL_EXPORTA void druvdl_FuncionPrincipal(void* padre, void* valor2, void* valor3,
                                                       void* imagen, void* valor5, void* valor6,
                                                       void* valor7) {
  druv::funcion_principal(static_cast<druv_ventana*>(padre), static_cast<const druv_imagen*>(imagen));
}
