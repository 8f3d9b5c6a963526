// Fuzz target: the byte readers of the stand-in host: the serialisation
// reader (a file-list block) and the picture and icon loaders.
#include <cstddef>
#include <cstdint>

#include "druvhost/druvhost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The layout of a file-list block, read as far as the bytes allow.
  druv_lector* l = druvsave_fichmem_para_lectura(data, size);
  char* cadena = nullptr;
  druv_arr_ulong* fechas = nullptr;
  if (druvsave_lee_cadena(l, &cadena) && druvsave_lee_arr_ulong(l, &fechas)) {
    std::uint32_t k = arrulong_num(fechas);
    if (k > size / 4) __builtin_trap();  // never more values than bytes
    for (std::uint32_t i = 0; i < k; ++i) {
      char* nombre = nullptr;
      if (!druvsave_lee_cadena(l, &nombre)) break;
      cad_destruye(&nombre);
    }
  }
  if (cadena == nullptr && fechas != nullptr) __builtin_trap();
  cad_destruye(&cadena);
  arrulong_destruye(&fechas);
  druvsave_cierra_fichmem_para_lectura(&l);

  druv_imagen* img = recurso_carga_imagen(data, size);
  imagen_destruye(&img);
  druv_imagen* ico = recurso_carga_icono(data, size);
  imagen_destruye(&ico);
  return 0;
}
