// Named mutex records with nesting levels and lock sites.
#include "com32x64/cx_mutex.h"

#include "com32x64/cx_mem.h"

namespace {

// Records the level just taken.
void anota_nivel(cx_mutex_t* cx_mutex, int sitio) {
  // A fifth level has no place for its site; it is still counted so that
  // its unlock matches.
  if (cx_assert(cx_mutex->nivel_bloqueo < i_NUM_NIVELES_BLOQUEO))
    cx_mutex->sitios_bloqueo[cx_mutex->nivel_bloqueo] = sitio;
  ++cx_mutex->nivel_bloqueo;
}

}  // namespace

cx_mutex_t* cx_mutex_crea(const char* nombre) {
  plat::NamedMutexHandle mutex = plat::create_named_mutex(nombre ? nombre : "");
  cx_assert((mutex) != 0);
  auto* cx_mutex = static_cast<cx_mutex_t*>(i_malloc(sizeof(cx_mutex_t)));
  if (!cx_mutex) {
    if (mutex) plat::close_named_mutex(mutex);
    return nullptr;
  }
  cx_mutex->mutex = mutex;
  cx_mutex->nombre = cx_mem_copia_cadena(nombre ? nombre : "");
  cx_mutex->nivel_bloqueo = 0;
  for (int k = 0; k < i_NUM_NIVELES_BLOQUEO; ++k) cx_mutex->sitios_bloqueo[k] = 0;
  return cx_mutex;
}

void cx_mutex_bloquea(cx_mutex_t* cx_mutex, int sitio) {
  if (!cx_mutex || !cx_mutex->mutex) return;
  plat::lock_named_mutex(cx_mutex->mutex);
  anota_nivel(cx_mutex, sitio);
}


bool cx_mutex_intenta(cx_mutex_t* cx_mutex, int sitio) {
  if (!cx_mutex || !cx_mutex->mutex || !plat::try_lock_named_mutex(cx_mutex->mutex)) return false;
  anota_nivel(cx_mutex, sitio);
  return true;
}

bool cx_mutex_bloquea_espera(cx_mutex_t* cx_mutex, int sitio, unsigned espera_ms) {
  if (!cx_mutex || !cx_mutex->mutex ||
      !plat::lock_named_mutex_timeout(cx_mutex->mutex, espera_ms))
    return false;
  anota_nivel(cx_mutex, sitio);
  return true;
}

void cx_mutex_desbloquea(cx_mutex_t* cx_mutex) {
  if (!cx_assert(cx_mutex != NULL)) return;
  if (!cx_assert(cx_mutex->nivel_bloqueo > 0)) return;
  --cx_mutex->nivel_bloqueo;
  if (cx_mutex->nivel_bloqueo < i_NUM_NIVELES_BLOQUEO)
    cx_mutex->sitios_bloqueo[cx_mutex->nivel_bloqueo] = 0;
  if (cx_mutex->mutex) plat::unlock_named_mutex(cx_mutex->mutex);
}

void cx_mutex_cierra(cx_mutex_t** cx_mutex) {
  if (!cx_mutex || !cx_assert((*cx_mutex) != 0)) return;
  cx_assert((*cx_mutex)->nivel_bloqueo == 0);
  // Levels still held are released so that the system mutex is not left
  // owned by a closed record.
  while ((*cx_mutex)->nivel_bloqueo > 0) {
    --(*cx_mutex)->nivel_bloqueo;
    if ((*cx_mutex)->mutex) plat::unlock_named_mutex((*cx_mutex)->mutex);
  }
  if ((*cx_mutex)->mutex) plat::close_named_mutex((*cx_mutex)->mutex);
  if ((*cx_mutex)->nombre) i_free(&(*cx_mutex)->nombre);
  i_free(cx_mutex);
}
