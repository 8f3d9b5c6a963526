// Named mutexes wrapped in a record that counts nesting levels and keeps, per
// level, the number of the place in the code that took the lock.
#pragma once

#include <cstdint>

#include "platform/named_mutex.h"

constexpr int i_NUM_NIVELES_BLOQUEO = 4;

struct cx_mutex_t {
  plat::NamedMutexHandle mutex;
  char* nombre;
  std::int32_t nivel_bloqueo;  // times held through this record; 0 = free
  std::int32_t sitios_bloqueo[i_NUM_NIVELES_BLOQUEO];
};

// Creates the mutex if needed (never owned) and a record for it; the record
// is made even when the system gave no handle (after the report), and then
// locks through it do nothing.
cx_mutex_t* cx_mutex_crea(const char* nombre);

// Waits for the mutex without time limit and records `sitio` at the new
// level. A null record is ignored.
void cx_mutex_bloquea(cx_mutex_t* cx_mutex, int sitio);

// Takes the mutex only when no other thread owns it, recording `sitio`;
// false (and nothing recorded) when another does, or for a null record.
bool cx_mutex_intenta(cx_mutex_t* cx_mutex, int sitio);

// Waits at most `espera_ms` for the mutex, recording `sitio`; false (and
// nothing recorded) when the time ran out, or for a null record.
bool cx_mutex_bloquea_espera(cx_mutex_t* cx_mutex, int sitio, unsigned espera_ms);

// Releases one level; a null record or level 0 is reported and releases
// nothing.
void cx_mutex_desbloquea(cx_mutex_t* cx_mutex);

// Closes the handle, frees the record and sets *cx_mutex to null.
void cx_mutex_cierra(cx_mutex_t** cx_mutex);
