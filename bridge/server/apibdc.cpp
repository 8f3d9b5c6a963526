// Binding a parametric library by function name.
#include "apibdc.h"

#include "com32x64/cx_mem.h"

namespace {

// Looks `nombre` up and stores it in `*destino` with the field's type.
template <typename F>
void busca(plat::LibraryHandle hDll, const char* nombre, F* destino) {
  *destino = reinterpret_cast<F>(plat::find_symbol(hDll, nombre));
}

}  // namespace

apibdc_t* apibdc_crea(plat::LibraryHandle hDll) {
  auto* apibdc = static_cast<apibdc_t*>(i_malloc(sizeof(apibdc_t)));
  if (!apibdc) return nullptr;
  apibdc->hDll = hDll;
  bool completa = true;
#define APIBDC_BUSCA(nombre, resultado, parametros) busca(hDll, #nombre, &apibdc->nombre);
#define APIBDC_BUSCA_OBLIGATORIA(nombre, resultado, parametros) \
  APIBDC_BUSCA(nombre, resultado, parametros)                   \
  if (!apibdc->nombre) completa = false;
  APIBDC_OBLIGATORIAS(APIBDC_BUSCA_OBLIGATORIA)
  APIBDC_OPCIONALES(APIBDC_BUSCA)
#undef APIBDC_BUSCA_OBLIGATORIA
#undef APIBDC_BUSCA
  // Libraries spell this one both ways; the capital V is the usual one.
  busca(hDll, "BdcInValidos", &apibdc->BdcInvalidos);
  if (!apibdc->BdcInvalidos) busca(hDll, "BdcInvalidos", &apibdc->BdcInvalidos);
  if (!completa) {
    i_free(&apibdc);
    return nullptr;
  }
  return apibdc;
}

void apibdc_descarga(apibdc_t** apibdc) {
  if (!cx_assert_no_nulo(apibdc) || !*apibdc) return;
  if (cx_assert((*apibdc)->hDll)) {
    bool res = plat::free_library((*apibdc)->hDll);
    cx_assert(res != 0);
  }
  i_free(apibdc);
}
