// Named shared segments with a 32-bit size header.
#include "com32x64/cx_shared.h"

#include <cstring>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mem.h"

std::uint8_t* cx_shared_crea_o_abre(const char* nombre, std::uint32_t tam_datos,
                                    plat::FileMappingHandle* mapping, int* ya_estaba_creado) {
  *ya_estaba_creado = FALSO;
  *mapping = nullptr;
  plat::MappingStatus estado;
  // The size word cannot describe more than 4 GiB less the header.
  if (tam_datos > 0xFFFFFFFFu - cx_shared_TAM_CABECERA) return nullptr;
  plat::FileMappingHandle h =
      plat::create_file_mapping(nombre ? nombre : "", tam_datos + cx_shared_TAM_CABECERA, &estado);
  if (h && estado == plat::MappingStatus::AlreadyExists) {
    // Opened by name with full access, as a second handle would be.
    plat::close_file_mapping(h);
    h = plat::open_file_mapping(nombre ? nombre : "");
    *ya_estaba_creado = CIERTO;
  }
  if (!h) return nullptr;
  auto* sharedmem = static_cast<std::uint8_t*>(plat::map_view(h));
  if (!cx_assert(sharedmem != NULL)) {
    plat::close_file_mapping(h);
    return nullptr;
  }
  if (*ya_estaba_creado == CIERTO) {
    std::uint32_t guardado = cx_le_u32(sharedmem);
    if (cx_traza_activa()) {
      cx_traza("sharedmem->tam_datos = ");
      cx_traza_numero(guardado);
      cx_traza("  ---  tam_datos = ");
      cx_traza_numero(tam_datos);
      cx_traza("\n");
    }
  } else {
    cx_assert(tam_datos > 0);
    cx_le_pon_u32(sharedmem, tam_datos);
  }
  *mapping = h;
  return sharedmem;
}

namespace {

cx_shared_t* nuevo_handle(const char* nombre, const char* tipo, std::uint8_t* sharedmem,
                          plat::FileMappingHandle mapping) {
  auto* shared = static_cast<cx_shared_t*>(i_malloc(sizeof(cx_shared_t)));
  if (!shared) {
    cx_shared_cierra(sharedmem, mapping);
    return nullptr;
  }
  shared->nombre = cx_mem_copia_cadena(nombre ? nombre : "");
  shared->tipo = cx_mem_copia_cadena(tipo ? tipo : "");
  shared->mapping = mapping;
  shared->sharedmem = sharedmem;
  return shared;
}

}  // namespace

cx_shared_t* cx_shared_crea(const char* nombre, const char* tipo, std::uint32_t tam_datos,
                            int* ya_estaba_creado) {
  int creado = FALSO;
  plat::FileMappingHandle mapping;
  std::uint8_t* sharedmem = cx_shared_crea_o_abre(nombre, tam_datos, &mapping, &creado);
  if (ya_estaba_creado) *ya_estaba_creado = creado;
  if (!sharedmem) return nullptr;
  return nuevo_handle(nombre, tipo, sharedmem, mapping);
}

cx_shared_t* cx_shared_crea_con_contenido(const char* nombre, std::uint32_t tam_datos_memlocal,
                                          const void* bytes) {
  cx_assert(tam_datos_memlocal > 0);
  int ya_estaba_creado = FALSO;
  plat::FileMappingHandle mapping;
  std::uint8_t* sharedmem =
      cx_shared_crea_o_abre(nombre, tam_datos_memlocal, &mapping, &ya_estaba_creado);
  if (sharedmem && ya_estaba_creado == CIERTO &&
      cx_shared_tam_vista(sharedmem, mapping) < tam_datos_memlocal) {
    // Too small to hold the bytes: close it and open it again, which gives a
    // new segment of the right size once no one else holds the old one.
    cx_shared_cierra(sharedmem, mapping);
    sharedmem = cx_shared_crea_o_abre(nombre, tam_datos_memlocal, &mapping, &ya_estaba_creado);
  }
  if (!sharedmem) return nullptr;
  // What the mapping can hold (the header of an older segment may say less).
  std::uint32_t tam_mapping = plat::file_mapping_size(mapping);
  std::uint32_t cabe = tam_mapping >= cx_shared_TAM_CABECERA ? tam_mapping - cx_shared_TAM_CABECERA : 0;
  if (!cx_assert(cabe >= tam_datos_memlocal)) tam_datos_memlocal = cabe;
  if (tam_datos_memlocal > 0 && bytes)
    std::memcpy(sharedmem + cx_shared_TAM_CABECERA, bytes, tam_datos_memlocal);
  return nuevo_handle(nombre, "bloqueMC", sharedmem, mapping);
}

cx_shared_t* cx_shared_abre_existente(const char* nombre) {
  int ya_estaba_creado = FALSO;
  plat::FileMappingHandle mapping;
  std::uint8_t* sharedmem = cx_shared_crea_o_abre(nombre, 0, &mapping, &ya_estaba_creado);
  if (!cx_assert(ya_estaba_creado == CIERTO)) {
    cx_shared_cierra(sharedmem, mapping);
    return nullptr;
  }
  if (!sharedmem) return nullptr;
  return nuevo_handle(nombre, "bloqueMC", sharedmem, mapping);
}

std::uint32_t cx_shared_tam_vista(const std::uint8_t* sharedmem, plat::FileMappingHandle mapping) {
  if (!sharedmem) return 0;
  std::uint32_t tam_mapping = plat::file_mapping_size(mapping);
  if (tam_mapping < cx_shared_TAM_CABECERA) return 0;
  std::uint32_t tam = cx_le_u32(sharedmem);
  // A header written by another process is not trusted beyond the mapping.
  return tam <= tam_mapping - cx_shared_TAM_CABECERA ? tam : tam_mapping - cx_shared_TAM_CABECERA;
}

std::uint8_t* cx_shared_datos(const cx_shared_t* shared) {
  return shared && shared->sharedmem ? shared->sharedmem + cx_shared_TAM_CABECERA : nullptr;
}

std::uint32_t cx_shared_tam_datos(const cx_shared_t* shared) {
  return shared ? cx_shared_tam_vista(shared->sharedmem, shared->mapping) : 0;
}

// The bytes are taken from the mapping itself, not through the view: a peer
// can shrink a segment while it is read, and a view read past the new end
// would fault. Header and data come in one read. A segment that no longer
// holds what its header announces is reported and refused.
std::uint8_t* cx_shared_copia_datos(const cx_shared_t* shared, std::uint32_t* tam_out) {
  *tam_out = 0;
  if (!cx_assert_no_nulo(shared)) return nullptr;
  const std::uint32_t tam_mapping = plat::file_mapping_size(shared->mapping);
  auto* copia = tam_mapping > cx_shared_TAM_CABECERA
                    ? static_cast<std::uint8_t*>(i_malloc(tam_mapping))
                    : nullptr;
  std::uint32_t leidos = copia ? plat::read_file_mapping(shared->mapping, 0, copia, tam_mapping) : 0;
  std::uint32_t tam = leidos >= cx_shared_TAM_CABECERA ? cx_le_u32(copia) : 0;
  // A header written by another process is not trusted beyond the mapping.
  if (tam_mapping >= cx_shared_TAM_CABECERA && tam > tam_mapping - cx_shared_TAM_CABECERA)
    tam = tam_mapping - cx_shared_TAM_CABECERA;
  std::uint32_t copiado = leidos >= cx_shared_TAM_CABECERA ? leidos - cx_shared_TAM_CABECERA : 0;
  if (copiado > tam) copiado = tam;
  if (!cx_assert(tam > 0) || !cx_assert(copiado == tam)) {  // shrunk under the reader
    if (copia) i_free(&copia);
    return nullptr;
  }
  std::memmove(copia, copia + cx_shared_TAM_CABECERA, tam);
  *tam_out = tam;
  return copia;
}

void cx_shared_cierra(std::uint8_t* sharedmem, plat::FileMappingHandle mapping) {
  if (sharedmem) {
    bool res = plat::unmap_view(sharedmem);
    cx_assert(res != 0);
  }
  if (mapping) {
    bool res = plat::close_file_mapping(mapping);
    cx_assert(res != 0);
  }
}

void cx_shared_destruye(cx_shared_t** shared) {
  if (!shared || !cx_assert_no_nulo(*shared)) return;
  cx_shared_cierra((*shared)->sharedmem, (*shared)->mapping);
  if ((*shared)->nombre) i_free(&(*shared)->nombre);
  if ((*shared)->tipo) i_free(&(*shared)->tipo);
  i_free(shared);
}
